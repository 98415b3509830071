/*
 * Lists the objects a ZObjectList still points at and describes the list type to the meta-type
 * system. The type record carries debugList, which prints the class names of what objects()
 * returns, and a static initializer registers that record when the program loads.
 */
#include "ze/zobjectlist.h"

#include <string>

std::vector<ZObject *> ZObjectList::objects() const {
    std::vector<ZObject *> live;
    live.reserve(items_.size());
    // Entries whose pointer reads null are skipped, so the result can be shorter than items_ and
    // its indexes need not match.
    for (const ZPointer<ZObject> &p : items_)
        if (ZObject *o = p.data()) live.push_back(o);
    return live;
}

namespace {
// "[ZTavoState, ZTavoState]": the class of each object listed.
void debugList(const ZMetaTypeInterface *, std::string &out, const void *v) {
    std::string text(1, '[');
    for (ZObject *o : static_cast<const ZObjectList *>(v)->objects()) {
        if (text.size() > 1) text += ", ";
        text += o->metaObject()->className();
    }
    out = std::move(text) + "]";
}
} // namespace

namespace ZePrivate {
const ZMetaTypeInterface ZMetaTypeInterfaceWrapper<ZObjectList>::metaType = {
    1, uint16_t(alignof(ZObjectList)), uint32_t(sizeof(ZObjectList)),
    ZMetaType::NeedsConstruction | ZMetaType::NeedsDestruction, {0}, nullptr, "ZObjectList",
    &ZMetaTypeOps<ZObjectList>::defaultCtr, &ZMetaTypeOps<ZObjectList>::copyCtr,
    &ZMetaTypeOps<ZObjectList>::moveCtr, &ZMetaTypeOps<ZObjectList>::dtor, &ZMetaTypeOps<ZObjectList>::equals,
    &debugList, nullptr};
} // namespace ZePrivate

namespace {
const int listTypeRegistered = ZMetaType::registerType(&ZePrivate::ZMetaTypeInterfaceWrapper<ZObjectList>::metaType);
} // namespace
