// Writing compiled units. A generator walks its document and feeds the builder strings,
// imports, objects with their properties and bindings, and one function per script binding,
// emitting bytecode through typed emit functions derived from opcodes.def; build() lays the
// unit out and seals it with its checksum.
#pragma once

#include "ze/dek/unit/buildhash.h"
#include "ze/dek/unit/instructions.h"
#include "ze/dek/unit/unitformat.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string dekUtf16(std::string_view utf8);

struct ZDekBinding {
    uint32_t name = 0; // string index; 0 (empty) for a default-property object
    dek::unit::BindingKind kind = dek::unit::BindingKind::Invalid;
    uint16_t flags = 0;
    uint32_t value = 0;
    uint32_t stringIndex = 0;
    uint32_t location = 0;
    uint32_t valueLocation = 0;
};

struct ZDekProperty {
    uint32_t name = 0;
    uint32_t typeWord = 0; // dek::unit::commonTypeWord / namedTypeWord, plus kType* bits
    uint32_t location = 0;
};

struct ZDekInlineComponent {
    uint32_t object = 0;
    uint32_t name = 0;
    uint32_t location = 0;
};

struct ZDekObject {
    uint32_t typeName = 0;
    uint32_t id = 0;
    uint16_t flags = 0; // dek::unit::ObjectFlag
    int32_t defaultProperty = -1;
    uint32_t location = 0;
    uint32_t idLocation = 0;
    std::vector<ZDekProperty> properties;
    std::vector<ZDekBinding> bindings; // stored exactly in this order
    std::vector<ZDekInlineComponent> inlineComponents;
};

// Orders one object's bindings, given in source order, the way units store them: named
// bindings in reverse source order, then the default-property objects in source order, then
// attached and group bindings in reverse source order. The items of one list value (adjacent
// list-item bindings of the same name) move as one and keep their order among themselves.
std::vector<ZDekBinding> dekStoredBindingOrder(std::span<const ZDekBinding> sourceOrder);

struct ZDekLabel {
    uint32_t id = UINT32_MAX;
};

// One lookup instruction: the lookup it performs and the bytecode offset just past it, which
// is what native code records as the instruction pointer when that lookup needs resolving.
struct ZDekLookupSite {
    uint32_t lookup;     // within the function's run while emitting; unit-wide after build()
    uint32_t offsetPast;
};

class ZDekUnitBuilder;

class ZDekFunctionBuilder {
public:
    // Every emit returns the bytecode offset just past the instruction it wrote.
#define ZE_DEK_EMIT_None(name) uint32_t emit##name() { return put(dek::unit::Op::name); }
#define ZE_DEK_EMIT_Int8(name)                                                                     \
    uint32_t emit##name(int8_t v) { return put(dek::unit::Op::name, uint8_t(v), 1); }
#define ZE_DEK_EMIT_Int32(name)                                                                    \
    uint32_t emit##name(int32_t v) { return put(dek::unit::Op::name, uint32_t(v), 4); }
#define ZE_DEK_EMIT_Constant(name)                                                                 \
    uint32_t emit##name(uint32_t constantIndex) { return put(dek::unit::Op::name, constantIndex, 4); }
#define ZE_DEK_EMIT_String(name)                                                                   \
    uint32_t emit##name(uint32_t stringIndex) { return put(dek::unit::Op::name, stringIndex, 4); }   \
    uint32_t emit##name(std::u16string_view s) { return emit##name(intern(s)); }
#define ZE_DEK_EMIT_ContextLookup(name)                                                            \
    uint32_t emit##name(std::u16string_view n) {                                                   \
        return putLookup(dek::unit::Op::name, dek::unit::LookupKind::ContextName, n, -1);          \
    }                                                                                              \
    uint32_t emit##name(std::string_view n) { return emit##name(std::u16string_view(dekUtf16(n))); }
#define ZE_DEK_EMIT_MemberLookup(name)                                                             \
    uint32_t emit##name(std::u16string_view n) {                                                   \
        return putLookup(dek::unit::Op::name, dek::unit::LookupKind::GetProperty, n, -1);          \
    }                                                                                              \
    uint32_t emit##name(std::string_view n) { return emit##name(std::u16string_view(dekUtf16(n))); }
#define ZE_DEK_EMIT_CallLookup(name)                                                               \
    uint32_t emit##name(std::u16string_view n, uint8_t argc) {                                     \
        return putLookup(dek::unit::Op::name, dek::unit::LookupKind::GetProperty, n, argc);        \
    }                                                                                              \
    uint32_t emit##name(std::string_view n, uint8_t argc) {                                        \
        return emit##name(std::u16string_view(dekUtf16(n)), argc);                                 \
    }
#define ZE_DEK_EMIT_Jump(name)                                                                     \
    uint32_t emit##name(ZDekLabel target) { return putJump(dek::unit::Op::name, target); }
#define ZE_DEK_EMIT_JumpCond(name) ZE_DEK_EMIT_Jump(name)
#define ZE_DEK_EMIT_JumpKeep(name) ZE_DEK_EMIT_Jump(name)
#define ZE_DEK_EMIT_Local(name)                                                                    \
    uint32_t emit##name(uint16_t slot) { return put(dek::unit::Op::name, slot, 2); }
#define ZE_DEK_EMIT_Count(name)                                                                    \
    uint32_t emit##name(uint16_t count) { return put(dek::unit::Op::name, count, 2); }
#define DEF(name, code, layout, pop, push) ZE_DEK_EMIT_##layout(name)
#include "ze/dek/unit/opcodes.def"
#undef DEF
#undef ZE_DEK_EMIT_None
#undef ZE_DEK_EMIT_Int8
#undef ZE_DEK_EMIT_Int32
#undef ZE_DEK_EMIT_Constant
#undef ZE_DEK_EMIT_String
#undef ZE_DEK_EMIT_ContextLookup
#undef ZE_DEK_EMIT_MemberLookup
#undef ZE_DEK_EMIT_CallLookup
#undef ZE_DEK_EMIT_Jump
#undef ZE_DEK_EMIT_JumpCond
#undef ZE_DEK_EMIT_JumpKeep
#undef ZE_DEK_EMIT_Local
#undef ZE_DEK_EMIT_Count

    ZDekLabel newLabel();
    // Binds `label` to the current offset; jumps emitted before or after reach it.
    void bind(ZDekLabel label);
    // Starts a line-table entry at the current offset. Without one at offset 0 the function's
    // own line is used there.
    void markLine(uint32_t line, uint32_t statement = 0);

    uint32_t offset() const { return uint32_t(code_.size()); }
    uint32_t index() const { return index_; }
    // Site i performs the function's i-th lookup.
    const std::vector<ZDekLookupSite> &lookupSites() const { return sites_; }
    const std::vector<uint8_t> &code() const { return code_; }

private:
    friend class ZDekUnitBuilder;
    ZDekFunctionBuilder(ZDekUnitBuilder *unit, uint32_t index, uint32_t name, uint32_t location)
        : unit_(unit), index_(index), name_(name), location_(location) {}
    uint32_t intern(std::u16string_view s);
    uint32_t put(dek::unit::Op op, uint32_t operand = 0, int size = 0);
    uint32_t putLookup(dek::unit::Op op, dek::unit::LookupKind kind, std::u16string_view name, int argc);
    uint32_t putJump(dek::unit::Op op, ZDekLabel target);

    ZDekUnitBuilder *unit_;
    uint32_t index_;
    uint32_t name_;
    uint32_t location_;
    std::vector<uint8_t> code_;
    std::vector<uint32_t> lookupWords_; // the function's run, in use order
    std::vector<uint32_t> lookupOperandAt_;
    std::vector<ZDekLookupSite> sites_;
    std::vector<int64_t> labelOffsets_; // -1: not yet bound
    std::vector<std::pair<uint32_t, uint32_t>> jumpFixups_; // operand offset, label id
    std::vector<dek::unit::LineEntry> lines_;
};

struct ZDekFunctionLayout {
    uint32_t firstLookup = 0;
    uint32_t lookupCount = 0;
    uint32_t registerCount = 0;
    std::vector<ZDekLookupSite> sites; // unit-wide lookup indices
};

struct ZDekBuildResult {
    std::vector<uint8_t> bytes; // empty on error
    std::string error;
    std::vector<ZDekFunctionLayout> functions;
    bool ok() const { return error.empty(); }
};

class ZDekUnitBuilder {
public:
    explicit ZDekUnitBuilder(std::string_view buildHash = dek::unit::kEngineBuildHash);
    ZDekUnitBuilder(const ZDekUnitBuilder &) = delete;
    ZDekUnitBuilder &operator=(const ZDekUnitBuilder &) = delete;

    // Interned strings; string 0 is the empty string.
    uint32_t string(std::u16string_view s);
    uint32_t string(std::string_view utf8) { return string(std::u16string_view(dekUtf16(utf8))); }
    uint32_t string(const char *utf8) { return string(std::string_view(utf8)); }
    uint32_t stringCount() const { return uint32_t(strings_.size()); }

    // Interned by encoded value: 6.0 and the integer 6 are two entries.
    uint32_t constantDouble(double v);
    uint32_t constantInteger(int32_t v);
    uint32_t constantCount() const { return uint32_t(constants_.size()); }

    void setSingleton(bool on) { singleton_ = on; }
    void setComponentsBound(bool on) { componentsBound_ = on; }

    uint32_t addImport(uint32_t uri, uint32_t alias, uint32_t location,
                       uint16_t version = dek::unit::kNoVersion);

    // Objects are numbered in the order they are added; object 0 is the root.
    uint32_t addObject(uint32_t typeName, uint32_t location);
    ZDekObject &object(uint32_t index) { return objects_.at(index); }
    uint32_t objectCount() const { return uint32_t(objects_.size()); }

    void addProperty(uint32_t object, uint32_t name, uint32_t typeWord, uint32_t location);
    void addBinding(uint32_t object, const ZDekBinding &b) { objects_.at(object).bindings.push_back(b); }
    void addBoolean(uint32_t object, uint32_t name, bool v, uint32_t loc, uint32_t valueLoc, uint16_t flags = 0);
    // Number bindings are always stored in the double form.
    void addNumber(uint32_t object, uint32_t name, double v, uint32_t loc, uint32_t valueLoc, uint16_t flags = 0);
    void addString(uint32_t object, uint32_t name, uint32_t str, uint32_t loc, uint32_t valueLoc, uint16_t flags = 0);
    void addScript(uint32_t object, uint32_t name, uint32_t function, uint32_t loc, uint32_t valueLoc, uint16_t flags = 0);
    void addObjectBinding(uint32_t object, uint32_t name, uint32_t child, uint32_t loc, uint32_t valueLoc, uint16_t flags = 0);
    void addAttached(uint32_t object, uint32_t name, uint32_t attached, uint32_t loc, uint32_t valueLoc);
    void addGroup(uint32_t object, uint32_t name, uint32_t group, uint32_t loc, uint32_t valueLoc);
    // A list value: one list-item binding per child, all at the list's location.
    void addList(uint32_t object, uint32_t name, std::span<const uint32_t> children, uint32_t listLoc,
                 std::span<const uint32_t> valueLocs = {});
    void addInlineComponent(uint32_t object, uint32_t root, uint32_t name, uint32_t location);

    // Functions are numbered in the order they are added.
    uint32_t addFunction(uint32_t name, uint32_t location);
    uint32_t addFunction(std::string_view name, uint32_t location) { return addFunction(string(name), location); }
    ZDekFunctionBuilder &function(uint32_t index) { return *functions_.at(index); }
    uint32_t functionCount() const { return uint32_t(functions_.size()); }
    // The unit-wide index of a function's first lookup (its run follows the earlier functions').
    uint32_t lookupBase(uint32_t function) const;

    // Blocks of statement-block bindings; locals are string indices of the names.
    uint32_t addBlock(std::vector<uint32_t> locals = {});

    ZDekBuildResult build() const;

private:
    std::string hash_;
    std::vector<std::u16string> strings_;
    std::unordered_map<std::u16string, uint32_t> stringIndex_;
    std::vector<uint64_t> constants_;
    std::map<uint64_t, uint32_t> constantIndex_;
    bool singleton_ = false;
    bool componentsBound_ = false;
    std::vector<dek::unit::ImportRecord> imports_;
    std::vector<ZDekObject> objects_;
    std::vector<std::unique_ptr<ZDekFunctionBuilder>> functions_;
    std::vector<std::vector<uint32_t>> blocks_;
};
