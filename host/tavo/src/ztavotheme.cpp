/*
 * Keeps one palette per scope and answers lookups from the asked scope, then System, then a
 * default-built palette.
 */
#include "ze/tavo/ztavotheme.h"

#include "ze/tavo/ztavopalette.h"

void ZTavoTheme::setPalette(Scope scope, const ZPalette &palette) {
    // Stored before the announcement, so palettes that re-read the theme find the new colours.
    palettes_[scope] = palette;
    // Palettes that fall back to the theme now read other colours.
    if (this == instance()) ZTavoPalette::themeChanged();
}

ZPalette ZTavoTheme::palette(Scope scope) const {
    auto it = palettes_.find(scope);
    if (it != palettes_.end()) return it->second;
    it = palettes_.find(System);
    return it != palettes_.end() ? it->second : ZPalette();
}

// Same fallback as palette(), but reads the one colour in place instead of copying a ZPalette.
ZColor ZTavoTheme::color(Scope scope, ZPalette::ColorGroup group, ZPalette::ColorRole role) const {
    auto it = palettes_.find(scope);
    if (it == palettes_.end()) it = palettes_.find(System);
    return it != palettes_.end() ? it->second.color(group, role) : ZPalette().color(group, role);
}

ZTavoTheme *ZTavoTheme::instance() {
    static ZTavoTheme theme;
    return &theme;
}
