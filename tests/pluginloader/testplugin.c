/* A plugin library for the loader tests. One source, built several times: each variant
 * macro damages one thing a plugin library must get right. */
#include <stddef.h>
#include <string.h>
#include <sys/mman.h>

struct ZPluginMetaDataV2 {
    const unsigned char *data;
    size_t size;
};

#define ZE_IID_OURS "org.zeframework.Ze.DekExtensionInterface/1.0" /* 44 bytes: 0x78 0x2C */
#define ZE_IID_OTHER "org.zeframework.Ze.SomeOtherInterface/19.999" /* also 44 bytes */

#ifdef TP_WRONG_IID
#define TP_IID ZE_IID_OTHER
#else
#define TP_IID ZE_IID_OURS
#endif

/* Indefinite map {2: iid, 3: class name, "uri": ["Ze.Test.Plugin"]}. */
#define TP_MAP(iid, className) \
    "\xBF" \
    "\x02" "\x78\x2C" iid \
    "\x03" "\x6C" className \
    "\x63" "uri" "\x81" "\x6E" "Ze.Test.Plugin" \
    "\xFF"

#ifdef TP_BAD_MAGIC
#define TP_MAGIC "ZEMETADATA ?"
#else
#define TP_MAGIC "ZEMETADATA !"
#endif

#ifdef TP_BAD_CBOR
/* The class name's head uses a reserved additional-information value. */
#define TP_BLOCK TP_MAGIC "\x01\x06\x06\x02" "\xBF" "\x02" "\x78\x2C" TP_IID "\x03" "\x1C" "\xFF"
#else
#define TP_BLOCK TP_MAGIC "\x01\x06\x06\x02" TP_MAP(TP_IID, "ZeTestPlugin")
#endif

/* The class name has 12 bytes in both copies, so only the contents differ. */
#define TP_OTHER_BLOCK TP_MAGIC "\x01\x06\x06\x02" TP_MAP(TP_IID, "ZeTestPlugim")

/* AddressSanitizer (clang's) pads instrumented globals with a redzone, which would become
 * trailing bytes in the section; gcc leaves globals in named sections alone. */
#if defined(__clang__)
#define TP_NO_REDZONE __attribute__((no_sanitize("address")))
#else
#define TP_NO_REDZONE
#endif

/* Sized without the terminating NUL, which would be trailing data in the section. */
#ifdef TP_NO_SECTION
static const unsigned char tp_block[sizeof(TP_BLOCK) - 1] = TP_BLOCK;
#else
__attribute__((section(".zemetadata"), used)) TP_NO_REDZONE static const unsigned char
    tp_block[sizeof(TP_BLOCK) - 1] = TP_BLOCK;
#endif

#ifdef TP_DISAGREE
static const unsigned char tp_other_block[sizeof(TP_OTHER_BLOCK) - 1] = TP_OTHER_BLOCK;
#define TP_EXPORTED_BLOCK tp_other_block
#else
#define TP_EXPORTED_BLOCK tp_block
#endif

#ifndef TP_NO_QUERY_EXPORT
__attribute__((visibility("default"))) struct ZPluginMetaDataV2 ze_plugin_query_metadata_v2(void) {
    struct ZPluginMetaDataV2 result;
#if defined(TP_NULL_DATA)
    result.data = NULL;
    result.size = sizeof(TP_EXPORTED_BLOCK) - 12;
#elif defined(TP_OUTSIDE_POINTER)
    /* The right bytes, but in memory that does not belong to the library (mapped, so that
     * no leak checker cares once the library is closed). */
    void *copy = mmap(NULL, sizeof(TP_EXPORTED_BLOCK), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy != MAP_FAILED)
        memcpy(copy, TP_EXPORTED_BLOCK, sizeof(TP_EXPORTED_BLOCK));
    result.data = copy == MAP_FAILED ? NULL : (const unsigned char *)copy + 12;
    result.size = sizeof(TP_EXPORTED_BLOCK) - 12;
#elif defined(TP_HUGE_SIZE)
    result.data = TP_EXPORTED_BLOCK + 12;
    result.size = (size_t)-1;
#else
    result.data = TP_EXPORTED_BLOCK + 12;
    result.size = sizeof(TP_EXPORTED_BLOCK) - 12;
#endif
    return result;
}
#endif

#ifndef TP_NO_INSTANCE_EXPORT
__attribute__((visibility("default"))) void *ze_plugin_instance(void) {
#ifdef TP_NULL_INSTANCE
    return NULL;
#else
    /* Any non-null value stands in for the plugin object; the tests never dereference it. */
    static int tp_object;
    return &tp_object;
#endif
}
#endif

__attribute__((visibility("default"))) int tp_extra_symbol(void) { return 42; }
