// How model files come by their materials: each material record goes to the
// material loader, and sections without a material draw with the engine's null
// material.
#include "brisvel/model/ModelResource.h"
#include "brisvel/render/Material.h"
#include "brisvel/render/Render.h"

namespace brisvel {

Material* Model_CreateMaterial(const unsigned char* record, const unsigned char* base, u32 size) {
    return Material::CreateFromData(reinterpret_cast<const MaterialData*>(record), base, size);
}

Material* Model_GetNullMaterial() { return gNullMaterial; }

}  // namespace brisvel
