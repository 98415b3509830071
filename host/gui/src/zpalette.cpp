/*
 * Stores a brush for each colour group and role, plus a bit mask per group that records which
 * roles were set explicitly. The constructor fills in the defaults without touching the masks, so
 * resolve can tell chosen brushes from defaults and take the others from a fallback.
 */
#include "ze/zpalette.h"

const std::array<ZPalette::RoleInfo, ZPalette::NColorRoles> &ZPalette::roles() {
    static const std::array<RoleInfo, NColorRoles> table = {{
#define ZE_PALETTE_ROLE(Enum, script, value, def) {Enum, #script, def},
#include "ze/zpalette_roles.def"
#undef ZE_PALETTE_ROLE
    }};
    return table;
}

const ZPalette::RoleInfo *ZPalette::roleByScriptName(std::string_view name) {
    for (const RoleInfo &info : roles())
        if (name == info.scriptName) return &info;
    return nullptr;
}

ZPalette::ZPalette() {
    for (auto &group : brushes_)
        for (const RoleInfo &info : roles()) group[info.role] = ZBrush(ZColor::fromRgba(info.defaultArgb));
}

void ZPalette::setBrush(ColorGroup group, ColorRole role, const ZBrush &brush) {
    if (role < 0 || role >= NColorRoles) return;
    if (group == All) {
        for (int g = 0; g < NColorGroups; ++g) setBrush(ColorGroup(g), role, brush);
        return;
    }
    if (group == Current) group = Active;
    if (group < 0 || group >= NColorGroups) return;
    brushes_[group][role] = brush;
    // One bit per role: role 3 sets 8. The unsigned mask must stay at least as wide as the number
    // of roles.
    setMask_[group] |= 1u << role;
}

const ZBrush &ZPalette::brush(ColorGroup group, ColorRole role) const {
    // Gives out-of-range requests something to refer to, since the result is a reference.
    static const ZBrush none;
    if (group == Current || group == All) group = Active;
    if (group < 0 || group >= NColorGroups || role < 0 || role >= NColorRoles) return none;
    return brushes_[group][role];
}

bool ZPalette::isBrushSet(ColorGroup group, ColorRole role) const {
    if (group == Current || group == All) group = Active;
    if (group < 0 || group >= NColorGroups || role < 0 || role >= NColorRoles) return false;
    return (setMask_[group] >> role) & 1u;
}

ZPalette ZPalette::resolve(const ZPalette &fallback) const {
    ZPalette result = fallback;
    for (int g = 0; g < NColorGroups; ++g)
        for (int r = 0; r < NColorRoles; ++r)
            if (isBrushSet(ColorGroup(g), ColorRole(r))) result.setBrush(ColorGroup(g), ColorRole(r), brushes_[g][r]);
    return result;
}
