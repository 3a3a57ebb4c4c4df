// The data folder the generator writes is read by the engine's own readers:
// its package.toc passes every check, each listed file resolves to a file on
// disk, and each compressed texture inflates to its stated size.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ResourceFixture.h"

using namespace brisvel;
using namespace resourcetest;

TEST_F(ResourceFixture, GeneratedDataFolderIsReadable) {
    std::string data = testsupport::DataDir();
    if (testsupport::ReadFile(data + "/package.toc").empty()) GTEST_SKIP() << "no generated data folder at " << data;
    StartOn(data);
    ResourceDirectory* root = Resource_GetBasePackage()->getRoot();
    ASSERT_NE(root, nullptr);
    int files = 0, textures = 0;
    std::function<void(ResourceDirectory*, const std::string&)> walk = [&](ResourceDirectory* dir, const std::string& rel) {
        for (ResourceEntry* entry : dir->resources) {
            std::string name = rel.empty() ? entry->name : rel + "/" + entry->name;
            FilePath path;
            ASSERT_TRUE(Resource_GetFilePath(&path, name.c_str())) << name;
            ASSERT_TRUE(File_DoesLocalFileExist(path.c_str())) << path.c_str();
            ++files;
            if (FilePath_HasExtension(name.c_str(), "qztex")) {
                Data* d = Data::CreateFromFile(path.c_str());
                ASSERT_NE(d, nullptr);
                unsigned stated = d->GetDecompressedSize();
                EXPECT_TRUE(d->Decompress()) << name;
                EXPECT_EQ(d->size, stated) << name;
                d->release();
                ++textures;
            }
        }
        for (ResourceDirectory* sub : dir->subdirectories) walk(sub, rel.empty() ? sub->name : rel + "/" + sub->name);
    };
    walk(root, "");
    EXPECT_GT(files, 0);
    EXPECT_GT(textures, 0);
}
