// Reading compiled units. dekVerifyUnit checks a unit from outside completely (header, every
// table, every record, every function's bytecode); only a verified unit is opened as a
// ZDekUnitView, whose accessors then read records without further checks on their contents.
#pragma once

#include "ze/dek/unit/buildhash.h"
#include "ze/dek/unit/unitformat.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// nullopt when the unit is sound, else a message naming the failed check. `data` must be
// 16-byte aligned (units are placed so); the unit's own size field may be smaller than `size`.
std::optional<std::string> dekVerifyUnit(const uint8_t *data, size_t size,
                                         std::string_view expectedBuildHash = dek::unit::kEngineBuildHash);

class ZDekUnitView {
public:
    // A view of a verified unit, or nullopt with the reason in *error.
    static std::optional<ZDekUnitView> open(const uint8_t *data, size_t size, std::string *error = nullptr,
                                            std::string_view expectedBuildHash = dek::unit::kEngineBuildHash);

    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    const dek::unit::UnitHeader &header() const { return header_; }
    uint32_t flags() const { return header_.flags; }
    uint32_t tableCount(dek::unit::Table t) const { return header_.tables[size_t(t)].count; }

    // Accessors answer an empty or zero value for an index out of range.
    uint32_t stringCount() const { return tableCount(dek::unit::Table::Strings); }
    std::u16string_view string(uint32_t index) const;
    std::string stringUtf8(uint32_t index) const;

    uint32_t functionCount() const { return tableCount(dek::unit::Table::Functions); }
    dek::unit::FunctionRecord function(uint32_t index) const;
    std::span<const uint8_t> bytecode(uint32_t function) const;
    std::vector<dek::unit::LineEntry> lineTable(uint32_t function) const;

    uint32_t lookupCount() const { return tableCount(dek::unit::Table::Lookups); }
    uint32_t lookup(uint32_t index) const;
    std::vector<uint32_t> lookups() const;

    uint32_t constantCount() const { return tableCount(dek::unit::Table::Constants); }
    uint64_t constant(uint32_t index) const;

    uint32_t blockCount() const { return tableCount(dek::unit::Table::Blocks); }
    dek::unit::BlockRecord block(uint32_t index) const;

    dek::unit::DeclarativeHeader declarative() const;
    uint32_t importCount() const { return declarative().importCount; }
    dek::unit::ImportRecord importRecord(uint32_t index) const;
    uint32_t objectCount() const { return declarative().objectCount; }
    dek::unit::ObjectRecord object(uint32_t index) const;
    dek::unit::PropertyRecord property(uint32_t object, uint32_t index) const;
    dek::unit::BindingRecord binding(uint32_t object, uint32_t index) const;
    dek::unit::InlineComponentRecord inlineComponent(uint32_t object, uint32_t index) const;

private:
    ZDekUnitView(const uint8_t *data, size_t size);
    template <typename T> T read(uint64_t offset) const;
    uint32_t tableEntry(dek::unit::Table t, uint32_t index) const;
    // An object's record and where it starts, read with one look at the declarative header;
    // false for an index out of range.
    bool objectAt(uint32_t index, uint64_t *base, dek::unit::ObjectRecord *record) const;

    const uint8_t *data_;
    size_t size_;
    dek::unit::UnitHeader header_;
};
