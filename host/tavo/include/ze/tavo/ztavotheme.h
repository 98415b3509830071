// ZTavoTheme: palettes (and later fonts) per scope; the style fills the system scope.
#pragma once

#include "ze/zpalette.h"

#include <map>

class ZTavoTheme {
public:
    enum Scope { System = 0, Button, CheckBox, ComboBox, GroupBox, ItemView, Label, ListView, Menu, MenuBar,
                 RadioButton, SpinBox, Switch, TabBar, TextArea, TextField, ToolBar, ToolTip, Tumbler };

    void setPalette(Scope scope, const ZPalette &palette);
    // The palette of `scope`, or the system palette when the scope has none of its own.
    ZPalette palette(Scope scope = System) const;
    // One colour of that palette, without copying the palette (every inherited palette read
    // ends here).
    ZColor color(Scope scope, ZPalette::ColorGroup group, ZPalette::ColorRole role) const;
    bool hasPalette(Scope scope) const { return palettes_.count(scope) != 0; }
    // The theme the scene uses; styles fill it when they are applied.
    static ZTavoTheme *instance();

private:
    std::map<Scope, ZPalette> palettes_;
};
