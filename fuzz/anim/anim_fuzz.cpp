// Fuzzes the animation set reader. An input whose version word is 16 is a set
// file as it is; any other input is a list of edits (u16 offset, byte) applied
// to the tests' set of every track type, so that deep records are reached
// without a seed corpus. A set that passes the check is built, every track is
// sampled at frames inside, between and outside its keys, skeletons are
// evaluated into matrices and transforms and every animation is played. A set
// the check refuses (or one holding what stops the program) builds nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brisvel/anim/AnimPlayer.h"
#include "brisvel/anim/AnimResource.h"
#include "brisvel/anim/AnimSkeleton.h"
#include "brisvel/file/Data.h"
#include "brisvel/kernel/Kernel.h"

#include "FuzzInput.h"
#include "../../tests/brisvel/anim/AnimFile.h"

using namespace brisvel;

namespace {

std::vector<u8> sSet;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Kernel_Begin(KernelConfig());
    sSet = animfile::TestSet().file();
    if (!AnimResource::CheckData(sSet.data(), u32(sSet.size()), 0, nullptr)) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > 0xFFFFFF) return 0;
    Data* data = fuzzinput::FileFromInput(input, size, 16, sSet);
    if (!AnimResource::CheckData(data->bytes, data->size, 0, nullptr)) {
        data->release();
        return 0;
    }
    AnimResource* set = static_cast<AnimResource*>(AnimResource::CreateEmpty(0));
    set->loadFromData(data);
    data->release();
    if (!set->isLoaded()) __builtin_trap();

    FlexArray<TransformMatrix> matrices;
    FlexArray<Transform> transforms;
    TransformMatrix root;
    root.setTranslation(Vector3(1, 2, 3));
    const f32 frames[] = {-1e9f, -3.0f, 0.0f, 0.5f, 4.25f, 10.5f, 11.0f, 1e6f, 3e9f};
    for (int i = 0; i < set->getNumValues(); ++i)
        for (f32 f : frames) (void)set->getValueAt(i)->getValueAtFrame(f);
    for (int i = 0; i < set->getNumQuaternions(); ++i)
        for (f32 f : frames) (void)set->getQuaternionAt(i)->getValueAtFrame(f);
    for (int i = 0; i < set->getNumAnimations(); ++i) {
        Animation* a = set->getAnimationAt(i);
        for (f32 f : frames) {
            Transform t;
            unsigned char value[64];
            if (a->getVector()) (void)a->getVector()->getVectorAtFrame(f);
            if (AnimVectorSet* vs = a->getVectorSet())
                for (int v = 0; v < vs->getNumVectors(); ++v) (void)vs->getVectorAt(v)->getVectorAtFrame(f);
            if (a->getTransform()) a->getTransform()->getTransformAtFrame(&t, f);
            if (AnimSkeleton* s = a->getSkeleton()) {
                s->getJointMatricesAtFrame(&matrices, f, root);
                s->getJointTransformsAtFrame(&transforms, f, Transform());
            }
            if (AnimRaw* raw = a->getRaw()) {
                const int frame = f > 2e9f ? 2147483647 : f < -2e9f ? -2147483647 - 1 : int(f);
                raw->getValueAtFrame(value, int(sizeof value), frame);
                raw->getValueAtFrame(value, 1, frame);
                unsigned long long wide;
                raw->getValueAtFrame(&wide, frame);
            }
        }
        AnimPlayer player;
        player.setAnimation(a);
        player.play();
        for (int step = 0; step < 8; ++step) {
            player.update(0.37f);
            RealColor color;
            Vector2 v2;
            Vector3 v3;
            Transform t;
            (void)player.getFloat();
            player.getColor(&color);
            player.getVector2(&v2);
            player.getVector3(&v3);
            player.getTransform(&t);
            (void)player.getTime();
            (void)player.getDuration();
        }
        player.setLooping(true);
        player.setFrame(1e7f);
        player.update(1e30f);
    }
    set->release();
    return 0;
}
