// Loading the test plugin libraries: the good one, and one variant per way to be refused.
#include "ze/zpluginloader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace {

// Whether the dynamic linker currently holds the library, without loading it.
bool isLoadedInProcess(const char *path) {
    void *handle = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    return true;
}

TEST(ZPluginLoader, LoadsTheGoodPlugin) {
    ZPluginLoader loader(ZE_TEST_PLUGIN_GOOD);
    EXPECT_EQ(loader.fileName(), ZE_TEST_PLUGIN_GOOD);
    ASSERT_TRUE(loader.load()) << loader.errorString();
    EXPECT_TRUE(loader.isLoaded());
    EXPECT_EQ(loader.error(), ZPluginLoader::NoError);
    EXPECT_TRUE(loader.errorString().empty());
    EXPECT_TRUE(isLoadedInProcess(ZE_TEST_PLUGIN_GOOD));

    const ZPluginMetaData *meta = loader.metaData();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->formatVersion, 1);
    EXPECT_EQ(meta->hostMajor, 6);
    EXPECT_EQ(meta->hostMinor, 6);
    EXPECT_EQ(meta->archRequirement, 2);
    EXPECT_EQ(meta->iid, ZeDekExtensionInterfaceId);
    EXPECT_EQ(meta->className, "ZeTestPlugin");
    EXPECT_EQ(meta->uris, std::vector<std::string>{"Ze.Test.Plugin"});

    ZObject *object = loader.instance();
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(loader.instance(), object);

    auto extra = reinterpret_cast<int (*)()>(loader.resolve("tp_extra_symbol"));
    ASSERT_NE(extra, nullptr) << loader.errorString();
    EXPECT_EQ(extra(), 42);
    // The export the loader used, reached directly: header bytes, then the map.
    auto query = reinterpret_cast<ZPluginQueryMetaDataFunction>(loader.resolve("ze_plugin_query_metadata_v2"));
    ASSERT_NE(query, nullptr);
    const ZPluginMetaDataV2 exported = query();
    ASSERT_GE(exported.size, 5u);
    EXPECT_EQ(exported.data[0], 1);
    EXPECT_EQ(exported.data[4], 0xBF);
    EXPECT_EQ(exported.data[exported.size - 1], 0xFF);

    EXPECT_EQ(loader.resolve("no_such_symbol"), nullptr);
    EXPECT_EQ(loader.error(), ZPluginLoader::SymbolNotFound);
    EXPECT_NE(loader.errorString().find("no_such_symbol"), std::string::npos);
    EXPECT_EQ(loader.resolve(nullptr), nullptr);
    EXPECT_EQ(loader.resolve(""), nullptr);

    EXPECT_TRUE(loader.load()); // loading again is harmless
    ASSERT_TRUE(loader.unload());
    EXPECT_FALSE(loader.isLoaded());
    EXPECT_FALSE(isLoadedInProcess(ZE_TEST_PLUGIN_GOOD));
    EXPECT_EQ(loader.resolve("tp_extra_symbol"), nullptr);
    EXPECT_EQ(loader.error(), ZPluginLoader::NotLoaded);
    EXPECT_FALSE(loader.unload());
}

TEST(ZPluginLoader, MetaDataIsReadWithoutLoading) {
    ZPluginLoader loader(ZE_TEST_PLUGIN_GOOD);
    const ZPluginMetaData *meta = loader.metaData();
    ASSERT_NE(meta, nullptr) << loader.errorString();
    EXPECT_EQ(meta->className, "ZeTestPlugin");
    EXPECT_FALSE(loader.isLoaded());
    EXPECT_FALSE(isLoadedInProcess(ZE_TEST_PLUGIN_GOOD));
}

TEST(ZPluginLoader, InstanceLoadsOnDemand) {
    ZPluginLoader loader(ZE_TEST_PLUGIN_GOOD);
    EXPECT_NE(loader.instance(), nullptr) << loader.errorString();
    EXPECT_TRUE(loader.isLoaded());
    EXPECT_TRUE(loader.unload());
}

TEST(ZPluginLoader, LoadersOfOneLibraryShareIt) {
    ZPluginLoader first(ZE_TEST_PLUGIN_GOOD);
    ZPluginLoader second(ZE_TEST_PLUGIN_GOOD);
    ASSERT_TRUE(first.load());
    ASSERT_TRUE(second.load());
    EXPECT_EQ(first.instance(), second.instance());
    EXPECT_EQ(first.resolve("tp_extra_symbol"), second.resolve("tp_extra_symbol"));
    EXPECT_TRUE(first.unload());
    EXPECT_TRUE(isLoadedInProcess(ZE_TEST_PLUGIN_GOOD)); // the second still holds it
    EXPECT_TRUE(second.unload());
}

TEST(ZPluginLoader, NullInstanceIsAnError) {
    ZPluginLoader loader(ZE_TEST_PLUGIN_NULL_INSTANCE);
    ASSERT_TRUE(loader.load()) << loader.errorString();
    EXPECT_EQ(loader.instance(), nullptr);
    EXPECT_EQ(loader.error(), ZPluginLoader::NoInstance);
    EXPECT_TRUE(loader.unload());
}

struct Refusal {
    const char *path;
    ZPluginLoader::Error error;
    bool metaDataReadable; // whether metaData() still answers for the file
};

TEST(ZPluginLoader, RefusesBrokenPlugins) {
    const Refusal cases[] = {
        {ZE_TEST_PLUGIN_BAD_MAGIC, ZPluginLoader::MetaDataError, false},
        {ZE_TEST_PLUGIN_BAD_CBOR, ZPluginLoader::MetaDataError, false},
        {ZE_TEST_PLUGIN_NO_SECTION, ZPluginLoader::MetaDataError, false},
        {ZE_TEST_PLUGIN_WRONG_IID, ZPluginLoader::WrongInterface, true},
        {ZE_TEST_PLUGIN_DISAGREE, ZPluginLoader::MetaDataMismatch, true},
        {ZE_TEST_PLUGIN_NULL_DATA, ZPluginLoader::MetaDataMismatch, true},
        {ZE_TEST_PLUGIN_HUGE_SIZE, ZPluginLoader::MetaDataMismatch, true},
        {ZE_TEST_PLUGIN_OUTSIDE_POINTER, ZPluginLoader::MetaDataMismatch, true},
        {ZE_TEST_PLUGIN_NO_QUERY_EXPORT, ZPluginLoader::MissingExport, true},
        {ZE_TEST_PLUGIN_NO_INSTANCE_EXPORT, ZPluginLoader::MissingExport, true},
        {"/nonexistent/libnothing.so", ZPluginLoader::FileError, false},
        {"", ZPluginLoader::FileError, false},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.path);
        ZPluginLoader loader(c.path);
        EXPECT_FALSE(loader.load());
        EXPECT_EQ(loader.error(), c.error) << loader.errorString();
        EXPECT_FALSE(loader.errorString().empty());
        EXPECT_FALSE(loader.isLoaded());
        EXPECT_EQ(loader.instance(), nullptr);
        EXPECT_EQ(loader.resolve("tp_extra_symbol"), nullptr);
        EXPECT_EQ(loader.metaData() != nullptr, c.metaDataReadable);
        // A refused library is not left open behind the loader's back.
        if (*c.path) {
            EXPECT_FALSE(isLoadedInProcess(c.path));
        }
    }
}

TEST(ZPluginLoader, ErrorsNameTheFile) {
    ZPluginLoader loader(ZE_TEST_PLUGIN_WRONG_IID);
    EXPECT_FALSE(loader.load());
    EXPECT_NE(loader.errorString().find(ZE_TEST_PLUGIN_WRONG_IID), std::string::npos) << loader.errorString();
    EXPECT_NE(loader.errorString().find("SomeOtherInterface"), std::string::npos) << loader.errorString();
}

} // namespace
