// The native-binding protocol between the engine and precompiled documents: the records a
// unit-cache hook answers with (PrecompiledUnit, its binding table of AOTBindingEntry), and the
// binding context through which native binding code reads every name it uses.
//
// A native binding function reads a name with the lookup retry loop:
//     while (!ctx->loadScopeObjectPropertyLookup(index, &value)) {
//         ctx->setInstructionPointer(offsetPastTheMatchingInstruction);
//         ctx->initLoadScopeObjectPropertyLookup(index, type);
//         if (ctx->engine->hasError()) return defaultValue;
//     }
// The fast operation succeeds once the lookup was initialised for the kind of object it meets;
// an initialisation that cannot make it succeed leaves an error in the engine, so the loop ends.
#pragma once

#include "ze/dek/zdekengine.h"
#include "ze/zmetatype.h"

#include <atomic>
#include <cstdint>

namespace ZDekPrivate {
class AOTCompiledContext;

// Shared header of a list's storage (reference counted); null for an empty list.
struct ZArrayDataHeader {
    std::atomic<int> ref;
};

// A list of types: shared header, elements, size (three words, like the host's lists).
struct ZMetaTypeList {
    ZArrayDataHeader *d;
    const ZMetaType *ptr;
    intptr_t size;
};
static_assert(sizeof(ZMetaTypeList) == 3 * sizeof(void *));

using AOTBindingFunction = void (*)(const AOTCompiledContext *context, void *resultStorage, void **arguments);

struct AOTBindingEntry {
    intptr_t functionIndex;          // the binding's function in the unit's function table
    ZMetaType returnType;            // void for a signal handler
    ZMetaTypeList argumentTypes;     // empty for every binding of the documents
    AOTBindingFunction functionPtr;  // null in the terminator
};
static_assert(sizeof(AOTBindingEntry) == 6 * sizeof(void *));

struct PrecompiledUnit {
    const void *unit;                        // the compiled unit
    const AOTBindingEntry *aotCompiledFunctions; // the binding table, terminator last
    const void *reserved;                    // null
};
static_assert(sizeof(PrecompiledUnit) == 3 * sizeof(void *));

// The binding context. Its first three words are public: the engine's unit for the binding, the
// binding's scope object and the script engine; everything else goes through the members.
class AOTCompiledContext {
public:
    const void *compilationUnit = nullptr; // engine-private unit state
    ZObject *thisObject = nullptr;         // the binding's scope object
    ZJSEngine *engine = nullptr;

    // Scope read: an unqualified property of the scope object.
    bool loadScopeObjectPropertyLookup(unsigned index, void *target) const;
    void initLoadScopeObjectPropertyLookup(unsigned index, ZMetaType type) const;
    // Id read: an object of the document's context by its id.
    bool loadContextIdLookup(unsigned index, void *target) const;
    void initLoadContextIdLookup(unsigned index) const;
    // Member read (also into a variant's data, for variant reads).
    bool getObjectLookup(unsigned index, ZObject *object, void *target) const;
    void initGetObjectLookup(unsigned index, ZObject *object, ZMetaType type) const;
    // Singleton read (`Color`).
    bool loadSingletonLookup(unsigned index, void *target) const;
    void initLoadSingletonLookup(unsigned index, unsigned importNamespace) const;
    // Enum read, initialised by the owner's meta-object and the enumeration and key names.
    bool getEnumLookup(unsigned index, int *target) const;
    void initGetEnumLookup(unsigned index, const ZMetaObject *metaObject, const char *enumName,
                           const char *enumValue) const;
    // Attached read: the attached object of `object` (the scope object when the type stands alone).
    bool loadAttachedLookup(unsigned index, ZObject *object, void *target) const;
    void initLoadAttachedLookup(unsigned index, unsigned importNamespace, ZObject *object) const;
    // Method call: args[0]/types[0] are the result, args[1..argc]/types[1..argc] the arguments.
    bool callObjectPropertyLookup(unsigned index, ZObject *object, void **args, const ZMetaType *types,
                                  int argc) const;
    void initCallObjectPropertyLookup(unsigned index) const;

    // Records the bytecode position of a failing read (the offset just past its instruction).
    void setInstructionPointer(int offset) const;
    // The type of what lookup `index` yields (invalid before it was initialised).
    ZMetaType lookupResultMetaType(unsigned index) const;
    // The binding's value is undefined.
    void setReturnValueUndefined() const;
    // Builds a value of a value type by one of its constructors (e.g. a colour from a string).
    ZVariant constructValueType(ZMetaType resultType, const ZMetaObject *resultMetaObject, int ctorIndex,
                                void *ctorArg) const;
};

// The namespace value of a read whose type name is not qualified by an import alias.
inline constexpr unsigned NoImportNamespace = 0xFFFFFFFFu;
} // namespace ZDekPrivate
