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
    .revision = 0,
    .alignment = 0,
    .size = 0,
    .flags = 0,
    .typeId = {ZMetaType::Void},
    .metaObjectFn = nullptr,
    .name = "void",
    .defaultCtr = nullptr,
    .copyCtr = nullptr,
    .moveCtr = nullptr,
    .dtor = nullptr,
    .equals = nullptr,
    .debugStream = nullptr,
    .legacyRegisterOp = nullptr,
};

// The delegate component pointer: the host's flags for a pointer to an object class; the id is
// assigned by the host at first use.
const ZMetaTypeInterface ostelComponentPointerMetaType = {
    .revision = 1,
    .alignment = 8,
    .size = 8,
    .flags = ZMetaType::ObjectPointerFlags,
    .typeId = {0},
    .metaObjectFn = &ZePrivate::metaObjectOfPointee<ZDekComponent>,
    .name = "ZDekComponent*",
    .defaultCtr = &ZePrivate::ZMetaTypeOps<ZDekComponent *>::defaultCtr,
    .copyCtr = &ZePrivate::ZMetaTypeOps<ZDekComponent *>::copyCtr,
    .moveCtr = &ZePrivate::ZMetaTypeOps<ZDekComponent *>::moveCtr,
    .dtor = &ZePrivate::ZMetaTypeOps<ZDekComponent *>::dtor,
    .equals = &ZePrivate::ZMetaTypeOps<ZDekComponent *>::equals,
    .debugStream = nullptr,
    .legacyRegisterOp = &registerComponentPointer,
};
