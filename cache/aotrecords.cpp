// The library's own type records for its binding tables. They are constant data, complete at
// load time, so the tables that point at them need no code to initialise.
#include "ze/ostel/aot.h"

#include "ze/dek/zdekcomponent.h"

namespace {
// Makes the record known by name the first time the host asks for its registration.
void registerComponentPointer() { ZePrivate::registerPointerType(&ostelComponentPointerMetaType); }
} // namespace

// void: the terminator's type and a signal handler's; the host's built-in id, no operations.
const ZMetaTypeInterface ostelVoidMetaType = {
    0, 0, 0, 0, {ZMetaType::Void}, nullptr, "void", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// The delegate component pointer: the host's flags for a pointer to an object class; the id is
// assigned by the host at first use.
const ZMetaTypeInterface ostelComponentPointerMetaType = {
    1, 8, 8, ZMetaType::ObjectPointerFlags, {0}, &ZePrivate::metaObjectOfPointee<ZDekComponent>,
    "ZDekComponent*", &ZePrivate::ZMetaTypeOps<ZDekComponent *>::defaultCtr,
    &ZePrivate::ZMetaTypeOps<ZDekComponent *>::copyCtr, &ZePrivate::ZMetaTypeOps<ZDekComponent *>::moveCtr,
    &ZePrivate::ZMetaTypeOps<ZDekComponent *>::dtor, &ZePrivate::ZMetaTypeOps<ZDekComponent *>::equals, nullptr,
    &registerComponentPointer};
