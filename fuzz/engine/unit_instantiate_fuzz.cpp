// Arbitrary bytes as a compiled unit of the style's module, through the whole engine: verified,
// and when the verifier accepts them, instantiated with the host's scene and template types and
// the module's other documents at hand, every binding of the tree evaluated again and the root's
// states switched on and off as an application would. A unit that passes verification must never
// make the engine crash, hang, leak or read out of bounds.
//
// The checksum is written afresh before the engine sees the bytes, so that a changed byte
// reaches the checks behind it and the engine itself (the verifier's target covers refusals of
// the checksum).
#include "stylemodule.h"

#include "ze/dek/unit/checksum.h"
#include "ze/dek/unit/unitformat.h"
#include "ze/dek/zdekengine.h"
#include "ze/zconfig.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
void reevaluateTree(ZDekEngine &engine, ZObject *object, int depth) {
    if (depth > 64) return;
    ZPointer<ZObject> alive(object);
    engine.reevaluateBindings(object);
    if (!alive) return;
    // The children as they are now: evaluating one may make or destroy others (a repeater's
    // instances), which the walk must neither follow into freed storage nor reach once gone.
    const std::vector<ZPointer<ZObject>> children(object->children().begin(), object->children().end());
    for (const ZPointer<ZObject> &child : children)
        if (child) reevaluateTree(engine, child.data(), depth + 1);
}
// An application's writes: every writable boolean property of the root (the states a control
// shows: down, checked, hovered ...) set to the other value, so that what depends on it runs
// again, states apply, and then revert.
void toggleStates(ZDekEngine &engine, ZObject *root) {
    const ZMetaObject *meta = root->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const ZMetaPropertyDecl *p = meta->property(i);
        if (!(p->flags & ZMetaPropertyDecl::Writable) || p->type != ZMetaType::fromType<bool>()) continue;
        const bool was = root->readProperty(i).value<bool>();
        engine.setPropertyValue(root, p->name, ZVariant::fromValue(!was));
        engine.setPropertyValue(root, p->name, ZVariant::fromValue(was));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    dekFuzzLoadStyleModule();
    std::vector<uint8_t> unit(data, data + size);
    constexpr size_t checksumAt = offsetof(dek::unit::UnitHeader, checksum);
    uint8_t digest[16];
    if (unit.size() >= sizeof(dek::unit::UnitHeader) && dekUnitChecksum(unit.data(), unit.size(), digest))
        std::memcpy(unit.data() + checksumAt, digest, sizeof digest);

    ZDekEngine engine;
    // No source fallback for the document itself: only the bytes are under test. Its siblings
    // come from the module's hook, as the module's own documents do.
    engine.setSourceReader([](const std::string &, std::string *) { return std::optional<std::string>(); });
    std::string error;
    ZObject *root = engine.createFromUnit(unit.data(), unit.size(), "zrc:" ZE_OSTEL_RESOURCE_DIR "/FuzzedUnit.dek",
                                          nullptr, &error);
    if (root) {
        reevaluateTree(engine, root, 0);
        toggleStates(engine, root);
        delete root;
    }
    (void)engine.takeWarnings();
    return 0;
}
