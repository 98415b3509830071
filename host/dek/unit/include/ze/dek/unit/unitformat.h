// The compiled-unit format of the Dek engine: every on-disk record, once, shared by the writer
// (the document compiler) and the reader (the engine). All integers are little-endian; the
// structs mirror the bytes exactly, so a record is read with memcpy and never through a cast
// pointer into the unit (units come from outside and may be truncated or misaligned).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace dek::unit {

static_assert(std::endian::native == std::endian::little, "the unit format is little-endian");

inline constexpr char kMagic[8] = {'z', 'r', '7', 'c', 'd', 'a', 't', 'a'};
inline constexpr uint32_t kFormatVersion = 61;
inline constexpr uint32_t kHostVersion = 0x060602;
// Units are placed at 16-byte aligned addresses; records inside rely on it.
inline constexpr size_t kUnitAlignment = 16;

// ---- location word: line in bits 0-19, column in bits 20-31, both from 1 ----
inline constexpr uint32_t kMaxLine = 0xFFFFF;
inline constexpr uint32_t kMaxColumn = 0xFFF;
// Lines and columns beyond the word's range saturate rather than wrap into the other field.
constexpr uint32_t makeLocation(uint32_t line, uint32_t column) {
    if (line > kMaxLine) line = kMaxLine;
    if (column > kMaxColumn) column = kMaxColumn;
    return line | (column << 20);
}
constexpr uint32_t locationLine(uint32_t loc) { return loc & kMaxLine; }
constexpr uint32_t locationColumn(uint32_t loc) { return loc >> 20; }

// ---- header ----
enum class Table : uint32_t {
    Strings, Functions, Classes, TemplateObjects, Blocks, Lookups, RegExps, Constants,
    ScriptClasses, Translations, LocalExports, IndirectExports, StarExports, ImportEntries,
    ModuleRequests,
    Count
};
inline constexpr size_t kTableCount = size_t(Table::Count);
static_assert(kTableCount == 15);

struct TableDescriptor {
    uint32_t count;
    uint32_t offset; // from the unit's first byte
};
static_assert(sizeof(TableDescriptor) == 8);

enum UnitFlag : uint32_t {
    kFlagHasScript = 0x1,
    kFlagStaticData = 0x2,        // lives in read-only memory, never freed by the engine
    kFlagSingleton = 0x4,         // pragma Singleton
    kFlagNeedsTypeCompile = 0x20, // declarative part still needs type compilation on load
    kFlagComponentsBound = 0x200, // pragma ComponentBehavior: Bound
};
inline constexpr uint32_t kFlagsAlways = kFlagHasScript | kFlagStaticData | kFlagNeedsTypeCompile;
inline constexpr uint32_t kKnownFlags = kFlagsAlways | kFlagSingleton | kFlagComponentsBound;
// These bits are cleared while the checksum is computed (they describe how the unit is held,
// not what it says).
inline constexpr uint32_t kChecksumMaskedFlags = kFlagStaticData | kFlagNeedsTypeCompile;

struct UnitHeader {
    char magic[8];
    uint32_t formatVersion;
    uint32_t hostVersion;
    int64_t sourceTimeStamp;
    uint32_t unitSize;
    char buildHash[48]; // 40 hex characters, NUL padded
    uint8_t checksum[16];
    uint8_t dependencyChecksum[16];
    uint32_t flags;
    TableDescriptor tables[kTableCount];
    int32_t rootFunction; // -1: none
    uint32_t sourceFileName;
    uint32_t finalUrl;
    uint32_t declarativeOffset;
};
static_assert(sizeof(UnitHeader) == 248);
static_assert(offsetof(UnitHeader, formatVersion) == 8);
static_assert(offsetof(UnitHeader, hostVersion) == 12);
static_assert(offsetof(UnitHeader, sourceTimeStamp) == 16);
static_assert(offsetof(UnitHeader, unitSize) == 24);
static_assert(offsetof(UnitHeader, buildHash) == 28);
static_assert(offsetof(UnitHeader, checksum) == 76);
static_assert(offsetof(UnitHeader, dependencyChecksum) == 92);
static_assert(offsetof(UnitHeader, flags) == 108);
static_assert(offsetof(UnitHeader, tables) == 112);
static_assert(offsetof(UnitHeader, rootFunction) == 232);
static_assert(offsetof(UnitHeader, sourceFileName) == 236);
static_assert(offsetof(UnitHeader, finalUrl) == 240);
static_assert(offsetof(UnitHeader, declarativeOffset) == 244);
// The checksum covers everything after itself.
inline constexpr size_t kChecksumStart = offsetof(UnitHeader, dependencyChecksum);

// ---- string record: int32 length in UTF-16 units, the units, a NUL unit, pad to 8 ----
inline constexpr size_t kStringAlignment = 8;
inline constexpr size_t kStringHeaderSize = 4;

// ---- function record (offsets inside count from the record's first byte) ----
struct FunctionRecord {
    uint32_t bytecodeOffset;
    uint32_t bytecodeSize;
    uint32_t name; // string index
    uint16_t declaredLength;
    uint16_t formalCount;
    uint32_t formalsOffset;
    uint32_t returnType;
    uint32_t localsOffset;
    uint16_t localCount;
    uint16_t lineCount;
    uint32_t nestedFunction; // 0xFFFFFFFF: none
    uint32_t registerCount;
    uint32_t location;
    uint32_t labelCount;
    uint16_t localTdzSize;
    uint16_t firstTdzRegister;
    uint16_t registerTdzSize;
    uint8_t flags;
    uint8_t padding;
};
static_assert(sizeof(FunctionRecord) == 56);
static_assert(offsetof(FunctionRecord, bytecodeSize) == 4);
static_assert(offsetof(FunctionRecord, name) == 8);
static_assert(offsetof(FunctionRecord, declaredLength) == 12);
static_assert(offsetof(FunctionRecord, formalCount) == 14);
static_assert(offsetof(FunctionRecord, formalsOffset) == 16);
static_assert(offsetof(FunctionRecord, returnType) == 20);
static_assert(offsetof(FunctionRecord, localsOffset) == 24);
static_assert(offsetof(FunctionRecord, localCount) == 28);
static_assert(offsetof(FunctionRecord, lineCount) == 30);
static_assert(offsetof(FunctionRecord, nestedFunction) == 32);
static_assert(offsetof(FunctionRecord, registerCount) == 36);
static_assert(offsetof(FunctionRecord, location) == 40);
static_assert(offsetof(FunctionRecord, labelCount) == 44);
static_assert(offsetof(FunctionRecord, localTdzSize) == 48);
static_assert(offsetof(FunctionRecord, firstTdzRegister) == 50);
static_assert(offsetof(FunctionRecord, registerTdzSize) == 52);
static_assert(offsetof(FunctionRecord, flags) == 54);
inline constexpr size_t kFunctionAlignment = 8;
inline constexpr uint32_t kNoNestedFunction = 0xFFFFFFFF;
inline constexpr uint32_t kReturnTypeNone = 0x39;
inline constexpr uint16_t kFirstTdzRegister = 7;

struct LineEntry {
    uint32_t bytecodeOffset;
    uint32_t line;
    uint32_t statement;
};
static_assert(sizeof(LineEntry) == 12);
static_assert(offsetof(LineEntry, line) == 4);
static_assert(offsetof(LineEntry, statement) == 8);

// ---- block record ----
struct BlockRecord {
    uint32_t localCount;
    uint32_t localsOffset; // from the record's first byte
    uint16_t localTdzSize;
    uint8_t padding[6];
};
static_assert(sizeof(BlockRecord) == 16);
static_assert(offsetof(BlockRecord, localsOffset) == 4);
static_assert(offsetof(BlockRecord, localTdzSize) == 8);

// ---- lookup word: kind in bits 0-1, call in bit 2, bit 3 zero, string index in bits 4-31 ----
enum class LookupKind : uint32_t {
    GetProperty = 0, // a property of an object on the stack
    SetProperty = 1,
    GlobalName = 2,
    ContextName = 3, // an id, a scope property, a singleton or a type
};
inline constexpr uint32_t kLookupCallBit = 0x4;
inline constexpr uint32_t kLookupReservedBit = 0x8;
inline constexpr uint32_t kMaxLookupString = 0x0FFFFFFF;
constexpr uint32_t makeLookup(LookupKind kind, uint32_t stringIndex, bool call = false) {
    return uint32_t(kind) | (call ? kLookupCallBit : 0) | (stringIndex << 4);
}
constexpr LookupKind lookupKind(uint32_t word) { return LookupKind(word & 0x3); }
constexpr bool lookupIsCall(uint32_t word) { return (word & kLookupCallBit) != 0; }
constexpr uint32_t lookupString(uint32_t word) { return word >> 4; }

// ---- constant: the engine's value encoding ----
inline constexpr uint32_t kIntegerTag = 0x0003C000;
inline constexpr uint64_t kDoubleXor = 0x7FF5400000000000ull;
inline constexpr uint64_t kCanonicalNaN = 0x7FF8000000000000ull;

constexpr uint64_t encodeInteger(int32_t v) {
    return (uint64_t(kIntegerTag) << 32) | uint32_t(v);
}
// NaNs are stored as the one canonical quiet NaN: an arbitrary payload could otherwise encode
// to the integer tag and read back as an integer.
constexpr uint64_t encodeDouble(double d) {
    uint64_t bits = std::bit_cast<uint64_t>(d);
    if (d != d) bits = kCanonicalNaN;
    return bits ^ kDoubleXor;
}
constexpr bool isIntegerConstant(uint64_t c) { return uint32_t(c >> 32) == kIntegerTag; }
constexpr int32_t constantInteger(uint64_t c) { return int32_t(uint32_t(c)); }
// The numeric value of either form.
constexpr double decodeConstant(uint64_t c) {
    if (isIntegerConstant(c)) return double(constantInteger(c));
    return std::bit_cast<double>(c ^ kDoubleXor);
}

// ---- declarative part (offsets count from its first byte) ----
struct DeclarativeHeader {
    uint32_t importCount;
    uint32_t importOffset;
    uint32_t objectCount;
    uint32_t objectTableOffset;
};
static_assert(sizeof(DeclarativeHeader) == 16);
static_assert(offsetof(DeclarativeHeader, importOffset) == 4);
static_assert(offsetof(DeclarativeHeader, objectCount) == 8);
static_assert(offsetof(DeclarativeHeader, objectTableOffset) == 12);

inline constexpr uint32_t kImportModule = 1;
inline constexpr uint16_t kNoVersion = 0xFFFF;
struct ImportRecord {
    uint32_t kind;
    uint32_t uri;   // string index
    uint32_t alias; // string index, 0 when none
    uint32_t location;
    uint16_t version; // major << 8 | minor, kNoVersion when none
    uint16_t reserved;
};
static_assert(sizeof(ImportRecord) == 20);
static_assert(offsetof(ImportRecord, uri) == 4);
static_assert(offsetof(ImportRecord, alias) == 8);
static_assert(offsetof(ImportRecord, location) == 12);
static_assert(offsetof(ImportRecord, version) == 16);
static_assert(offsetof(ImportRecord, reserved) == 18);

enum ObjectFlag : uint32_t {
    kObjectInlineComponentRoot = 0x8,
    kObjectInInlineComponent = 0x10,
};
inline constexpr uint32_t kKnownObjectFlags = kObjectInlineComponentRoot | kObjectInInlineComponent;
inline constexpr uint32_t kObjectFlagsMask = 0x7FFF;
inline constexpr uint32_t kDefaultIsAliasBit = 0x8000;
inline constexpr uint32_t kObjectIdUnassigned = 0xFFFF;
inline constexpr size_t kObjectAlignment = 4;

struct ObjectRecord {
    uint32_t typeName; // string index; empty for a group property
    uint32_t id;       // string index; empty when none
    uint32_t flagsAndId; // bits 0-14 flags, bit 15 default-is-alias, bits 16-31 object id
    int32_t defaultProperty; // -1: none
    uint16_t functionCount;
    uint16_t propertyCount;
    uint32_t functionsOffset;
    uint32_t propertiesOffset;
    uint32_t aliasesOffset;
    uint16_t aliasCount;
    uint16_t enumCount;
    uint32_t enumsOffset;
    uint32_t signalsOffset;
    uint16_t signalCount;
    uint16_t bindingCount;
    uint32_t bindingsOffset;
    uint32_t namedObjectCount;
    uint32_t namedObjectsOffset;
    uint32_t location;
    uint32_t idLocation;
    uint32_t inlineComponentsOffset;
    uint16_t inlineComponentCount;
    uint16_t padding1;
    uint32_t requiredExtraOffset;
    uint16_t requiredExtraCount;
    uint16_t padding2;
};
static_assert(sizeof(ObjectRecord) == 84);
static_assert(offsetof(ObjectRecord, id) == 4);
static_assert(offsetof(ObjectRecord, flagsAndId) == 8);
static_assert(offsetof(ObjectRecord, defaultProperty) == 12);
static_assert(offsetof(ObjectRecord, functionCount) == 16);
static_assert(offsetof(ObjectRecord, propertyCount) == 18);
static_assert(offsetof(ObjectRecord, functionsOffset) == 20);
static_assert(offsetof(ObjectRecord, propertiesOffset) == 24);
static_assert(offsetof(ObjectRecord, aliasesOffset) == 28);
static_assert(offsetof(ObjectRecord, aliasCount) == 32);
static_assert(offsetof(ObjectRecord, enumCount) == 34);
static_assert(offsetof(ObjectRecord, enumsOffset) == 36);
static_assert(offsetof(ObjectRecord, signalsOffset) == 40);
static_assert(offsetof(ObjectRecord, signalCount) == 44);
static_assert(offsetof(ObjectRecord, bindingCount) == 46);
static_assert(offsetof(ObjectRecord, bindingsOffset) == 48);
static_assert(offsetof(ObjectRecord, namedObjectCount) == 52);
static_assert(offsetof(ObjectRecord, namedObjectsOffset) == 56);
static_assert(offsetof(ObjectRecord, location) == 60);
static_assert(offsetof(ObjectRecord, idLocation) == 64);
static_assert(offsetof(ObjectRecord, inlineComponentsOffset) == 68);
static_assert(offsetof(ObjectRecord, inlineComponentCount) == 72);
static_assert(offsetof(ObjectRecord, requiredExtraOffset) == 76);
static_assert(offsetof(ObjectRecord, requiredExtraCount) == 80);

// ---- property record and its type word ----
enum class CommonType : uint32_t { Var = 1, Int = 2, Bool = 3, Real = 4, String = 5 };
inline constexpr uint32_t kMaxCommonType = 5;
inline constexpr uint32_t kTypeValueMask = 0x0FFFFFFF;
inline constexpr uint32_t kTypeRequired = 1u << 28;
inline constexpr uint32_t kTypeCommon = 1u << 29;
inline constexpr uint32_t kTypeList = 1u << 30;
inline constexpr uint32_t kTypeReadOnly = 1u << 31;
constexpr uint32_t commonTypeWord(CommonType t) { return kTypeCommon | uint32_t(t); }
constexpr uint32_t namedTypeWord(uint32_t stringIndex) { return stringIndex & kTypeValueMask; }

struct PropertyRecord {
    uint32_t name; // string index
    uint32_t typeWord;
    uint32_t location;
};
static_assert(sizeof(PropertyRecord) == 12);
static_assert(offsetof(PropertyRecord, typeWord) == 4);
static_assert(offsetof(PropertyRecord, location) == 8);

// ---- binding record ----
enum class BindingKind : uint16_t {
    Invalid = 0,
    Boolean = 1,    // value: 1 or 0
    Number = 2,     // value: constant index
    String = 3,     // string index field
    Null = 4,
    TranslationById = 5,
    Translation = 6,
    Script = 7,     // value: function index
    Object = 8,     // value: object index
    AttachedProperty = 9, // value: object index of the attached object
    GroupProperty = 10,   // value: object index of the group object
};
enum BindingFlag : uint16_t {
    kBindingOnAssignment = 0x4,
    kBindingReadOnlyInitializer = 0x8,
    kBindingListItem = 0x20,
};
inline constexpr uint16_t kKnownBindingFlags =
    kBindingOnAssignment | kBindingReadOnlyInitializer | kBindingListItem;

struct BindingRecord {
    uint32_t name;      // string index; empty for a default-property object
    uint32_t flagsKind; // flags in bits 0-15, kind in bits 16-31
    uint32_t value;
    uint32_t stringIndex;
    uint32_t location;
    uint32_t valueLocation;
};
static_assert(sizeof(BindingRecord) == 24);
static_assert(offsetof(BindingRecord, flagsKind) == 4);
static_assert(offsetof(BindingRecord, value) == 8);
static_assert(offsetof(BindingRecord, stringIndex) == 12);
static_assert(offsetof(BindingRecord, location) == 16);
static_assert(offsetof(BindingRecord, valueLocation) == 20);

constexpr uint32_t bindingFlagsKind(BindingKind kind, uint16_t flags) {
    return uint32_t(flags) | (uint32_t(kind) << 16);
}
constexpr BindingKind bindingKind(const BindingRecord &b) { return BindingKind(b.flagsKind >> 16); }
constexpr uint16_t bindingFlags(const BindingRecord &b) { return uint16_t(b.flagsKind & 0xFFFF); }
// Kinds whose value is the index of another object of the unit.
constexpr bool bindingRefersToObject(BindingKind k) {
    return k == BindingKind::Object || k == BindingKind::AttachedProperty ||
           k == BindingKind::GroupProperty;
}

struct InlineComponentRecord {
    uint32_t objectIndex;
    uint32_t name; // string index
    uint32_t location;
};
static_assert(sizeof(InlineComponentRecord) == 12);
static_assert(offsetof(InlineComponentRecord, name) == 4);
static_assert(offsetof(InlineComponentRecord, location) == 8);

constexpr size_t alignUp(size_t v, size_t a) { return (v + a - 1) / a * a; }

} // namespace dek::unit
