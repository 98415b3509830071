// Arbitrary bytes as a compiled unit: verified, and when the verifier accepts them, instantiated
// with every binding evaluated. Neither step may crash, hang or read out of bounds.
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdektypes.h"

#include <cstddef>
#include <cstdint>

namespace {
class FuzzBox : public ZObject {
public:
    using ZObject::ZObject;
    static const ZMetaObject meta;
    const ZMetaObject *metaObject() const override { return &meta; }
};
const ZMetaObject FuzzBox::meta(ZClassDecl("FuzzBox", &ZObject::staticMetaObject)
                                    .property<double>("padding", 0.0)
                                    .property<double>("width", 0.0)
                                    .property<int>("count", 0)
                                    .property<ZString>("label", ZString())
                                    .property<ZVariant>("anything", ZVariant())
                                    .data());
const bool registered = [] {
    dekRegisterElementType({.uri = "Test", .elementName = "Box", .metaObject = &FuzzBox::meta,
                            .create = [](ZObject *p) -> ZObject * { return new FuzzBox(p); }});
    return true;
}();
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    (void)registered;
    ZDekEngine engine;
    // No source fallback: only the bytes themselves are under test.
    engine.setSourceReader([](const std::string &, std::string *) { return std::optional<std::string>(); });
    std::string error;
    ZObject *root = engine.createFromUnit(data, size, "zrc:/fuzz/Unit.dek", nullptr, &error);
    if (root) engine.reevaluateBindings(root);
    return 0;
}
