// ZPalette: a brush per colour group and role. Roles nobody set keep the host's default palette.
#pragma once

#include "ze/zcolor.h"

#include <array>
#include <cstdint>

class ZPalette {
public:
    enum ColorGroup { Active = 0, Disabled = 1, Inactive = 2, NColorGroups = 3, Current = 4, All = 5, Normal = Active };
    enum ColorRole {
#define ZE_PALETTE_ROLE(Enum, script, value, def) Enum = value,
#include "ze/zpalette_roles.def"
#undef ZE_PALETTE_ROLE
        NColorRoles = 22
    };
    struct RoleInfo {
        ColorRole role;
        const char *scriptName;
        uint32_t defaultArgb;
    };
    // Every role with its script name and default, in role order.
    static const std::array<RoleInfo, NColorRoles> &roles();
    static const RoleInfo *roleByScriptName(std::string_view name);

    ZPalette();

    // Sets one group, or all three groups for All.
    void setBrush(ColorGroup group, ColorRole role, const ZBrush &brush);
    void setColor(ColorGroup group, ColorRole role, const ZColor &color) { setBrush(group, role, ZBrush(color)); }
    const ZBrush &brush(ColorGroup group, ColorRole role) const;
    const ZColor &color(ColorGroup group, ColorRole role) const { return brush(group, role).color(); }
    // Whether this palette set (group, role) itself rather than keeping the default.
    bool isBrushSet(ColorGroup group, ColorRole role) const;
    // This palette, with every (group, role) it did not set taken from `fallback`.
    ZPalette resolve(const ZPalette &fallback) const;

    friend bool operator==(const ZPalette &a, const ZPalette &b) { return a.brushes_ == b.brushes_; }

private:
    std::array<std::array<ZBrush, NColorRoles>, NColorGroups> brushes_;
    std::array<uint32_t, NColorGroups> setMask_{};
};
