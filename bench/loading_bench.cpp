// Loading: a document instantiated from its precompiled unit (the unit-cache hook, the binding
// table, native bindings evaluated) against compiling its source first, for Control, Button and
// every present document of the module; and the limit of the unit path: the same Button tree built
// by hand-written C++ (the same objects, the constants set, each binding's value computed from the
// host's getters and written, the items laid out once at the end). Time, bytes and allocations
// per tree.
#include "ze/controls/ztavostyleplugin.h"
#include "ze/dek/zdekengine.h"
#include "ze/dek/zdekmodule.h"
#include "ze/dek/zdektypes.h"
#include "ze/tavo/ztavotheme.h"
#include "ze/templates/ztavocontrol.h"
#include "ze/zcolor.h"
#include "ze/zconfig.h"
#include "ze/zdeferredupdate.h"
#include "ze/zresource.h"

#include "ze/dek/compiler/compile.h"
#include "ze/dek/zdekhosttypes.h"

#include "alloccount.h"
#include "importstyle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
// The unit benchmarks and the probe in moduleDocuments() look types up under this name, while the
// source benchmarks read files through resourcePath(). Both have to point at the same module, or
// the two sides would measure different documents.
const char kModule[] = "ZeTavo.Controls.Ostel";

using ZeBench::importStyle;

// ZE_OSTEL_RESOURCE_DIR has to expand to a string literal, because it is joined to "/" by literal
// concatenation. The result carries no "zrc:" prefix: zResourceRead takes it as it is, and the
// compile options put the prefix in front.
std::string resourcePath(const std::string &file) { return ZE_OSTEL_RESOURCE_DIR "/" + file; }

// Bytes and allocations per iteration, as counters.
struct AllocationMeter {
    // bytes and count add up over the iterations, while b0 and a0 hold the program-wide totals
    // seen at the last start(). Each stop() therefore needs its own start() before it.
    size_t bytes = 0, count = 0, b0 = 0, a0 = 0;
    void start() {
        b0 = ZeBench::allocatedBytes();
        a0 = ZeBench::allocationCount();
    }
    void stop() {
        // The global totals never go down when memory is freed, so the difference is everything
        // asked for between start() and stop(), temporaries included, not what is still held at
        // the end.
        bytes += ZeBench::allocatedBytes() - b0;
        count += ZeBench::allocationCount() - a0;
    }
    void report(benchmark::State &state) const {
        // Call this after the loop, when iterations() covers the whole run: 3 iterations of 1200
        // bytes give 3600 / 3 = 1200. The lower bound of 1 keeps the division defined if no
        // iteration ran.
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["bytes"] = double(bytes) / n;
        state.counters["allocs"] = double(count) / n;
    }
};

// ---- from the unit ----
void fromUnit(benchmark::State &state, const std::vector<std::string> &types) {
    std::string error;
    // The import happens before the loop, so its cost is in neither the time nor the counters. It
    // also has to come before createType, which needs the module to be found.
    if (!importStyle(&error)) return state.SkipWithError(error.c_str());
    // One engine serves the whole run, so whatever it sets up on first use is paid in the first
    // iteration and spread over the others.
    ZDekEngine engine;
    std::vector<ZObject *> made;
    AllocationMeter meter;
    for (auto _ : state) {
        meter.start();
        for (const std::string &type : types) {
            ZObject *o = engine.createType(kModule, type, &error);
            if (!o) return state.SkipWithError((type + ": " + error).c_str());
            made.push_back(o);
        }
        // The meter stops before the trees are deleted, so the counters cover creation alone. The
        // benchmark's clock is not paused, so the reported time includes the deletion too.
        meter.stop();
        for (ZObject *o : made) delete o;
        // clear() keeps the vector's capacity, so its own growth is counted in the first iteration
        // and not again in later ones.
        made.clear();
    }
    meter.report(state);
}

// ---- compiled from source first ----
std::optional<std::string> sourceOf(const std::string &file) {
    std::string error;
    auto bytes = zResourceRead(resourcePath(file), &error);
    // The error text is dropped here: fromSource reports the file name instead, and
    // moduleDocuments() just leaves the document out.
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void fromSource(benchmark::State &state, const std::vector<std::string> &files) {
    std::string error;
    if (!importStyle(&error)) return state.SkipWithError(error.c_str());
    // All sources are read into memory ahead of the loop, so the measured work is compiling and
    // instantiating, without the resource reads. sources[i] belongs to files[i].
    std::vector<std::string> sources;
    for (const std::string &file : files) {
        auto source = sourceOf(file);
        if (!source) return state.SkipWithError(("no source for " + file).c_str());
        sources.push_back(std::move(*source));
    }
    ZDekEngine engine;
    std::vector<ZObject *> made;
    AllocationMeter meter;
    for (auto _ : state) {
        meter.start();
        for (size_t i = 0; i < files.size(); ++i) {
            ze::dek::compiler::CompileOptions options;

            options.types = &zDekHostTypes();
            options.fileName = "zrc:" + resourcePath(files[i]);
            // These paths include the one importStyle() added from ZE_IMPORT_PATH, which is why
            // the style is imported before anything is compiled.
            options.importPaths = zImportPaths();
            auto result = ze::dek::compiler::compileDocument(sources[i], options);
            if (!result.ok()) return state.SkipWithError((files[i] + " does not compile").c_str());
            // This refers to bytes owned by result, so result must stay alive until createFromUnit
            // has returned.
            const auto &unit = result.document->unit;
            // The null argument stands where a binding table can be passed. A unit compiled here
            // at run time has no native functions to go with it, so none are offered for its
            // bindings.
            ZObject *o = engine.createFromUnit(unit.data(), unit.size(), options.fileName, nullptr, &error);
            if (!o) return state.SkipWithError((files[i] + ": " + error).c_str());
            made.push_back(o);
        }
        meter.stop();
        for (ZObject *o : made) delete o;
        made.clear();
    }
    meter.report(state);
}

// Every document type of dekdir whose document is present and loads both ways, once each.
struct ModuleDocuments {
    // Parallel lists: types[i] is the type name of the document in files[i]. Both are appended
    // together, so the unit and source benchmarks of the module run over the same documents in the
    // same order.
    std::vector<std::string> types, files;
};
const ModuleDocuments &moduleDocuments() {
    // Built on the first call and kept, since the benchmark library may call a benchmark function
    // several times and probing loads and compiles every candidate. If the style or dekdir cannot
    // be read the lists stay empty, and the "documents" counter shows 0.
    static const ModuleDocuments docs = [] {
        ModuleDocuments out;
        std::string error;
        if (!importStyle(&error)) return out;
        auto dekdir = zResourceRead(resourcePath("dekdir"), &error);
        if (!dekdir) return out;
        std::istringstream lines(std::string(dekdir->begin(), dekdir->end()));
        std::set<std::string> seen;
        ZDekEngine probe;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string type, version, file;
            // A usable line has three words, such as "Button 2.0 Button.dek": the file has 10
            // characters and ".dek" is found at 6 = 10 - 4. The length test has to come first: for
            // a 3-character word without ".dek", size() - 4 wraps round to npos, which equals the
            // failed search and would let the word through.
            if (!(words >> type >> version >> file) || file.size() < 5 || file.rfind(".dek") != file.size() - 4) continue;
            // A file listed under several versions or names is taken once, under the first. It is
            // marked as seen before it is tried, so a document that fails to load is not tried
            // again for a later line.
            if (type == "singleton" || !seen.insert(file).second) continue;
            // Trial run of the unit path; the tree is thrown away at once. Types that cannot be
            // created are skipped quietly, so one of them does not stop the benchmark of the whole
            // module.
            ZObject *o = probe.createType(kModule, type, &error);
            if (!o) continue;
            delete o;
            auto source = sourceOf(file);
            ze::dek::compiler::CompileOptions options;

            options.types = &zDekHostTypes();
            options.fileName = "zrc:" + resourcePath(file);
            options.importPaths = zImportPaths();
            // The source test comes first because the right-hand side dereferences source.
            if (!source || !ze::dek::compiler::compileDocument(*source, options).ok()) continue;
            out.types.push_back(type);
            out.files.push_back(file);
        }
        return out;
    }();
    return docs;
}

void BM_ControlFromUnit(benchmark::State &state) { fromUnit(state, {"Control"}); }
void BM_ButtonFromUnit(benchmark::State &state) { fromUnit(state, {"Button"}); }
// The module's largest document: 42 day cells that its grid lays out.
void BM_MonthGridFromUnit(benchmark::State &state) { fromUnit(state, {"MonthGrid"}); }
void BM_ModuleFromUnit(benchmark::State &state) {
    // The list is complete before fromUnit starts its loop, so the probing is not timed. Time and
    // counters are for one pass over all documents; divide by "documents" for the mean of one.
    fromUnit(state, moduleDocuments().types);
    state.counters["documents"] = double(moduleDocuments().types.size());
}
void BM_ControlFromSource(benchmark::State &state) { fromSource(state, {"Control.dek"}); }
void BM_ButtonFromSource(benchmark::State &state) { fromSource(state, {"Button.dek"}); }
void BM_ModuleFromSource(benchmark::State &state) {
    fromSource(state, moduleDocuments().files);
    state.counters["documents"] = double(moduleDocuments().files.size());
}

// ---- the Button tree by hand ----
// Property indices resolved once, as compiled code would have them.
struct Index {
    const ZMetaObject *meta;
    // Each call is a lookup by name, so it belongs in resolve(), not in build(), whose cost is
    // measured.
    int operator()(const char *name) const { return meta->indexOfProperty(name); }
};

struct HandBuiltButton {
    // build() uses these pointers and the indices below without checking them, so resolve() must
    // have returned true first.
    const ZDekElementType *button, *iconLabel, *rectangle;
    // Button
    int implicitWidth, implicitHeight, implicitBackgroundWidth, implicitBackgroundHeight, implicitContentWidth,
        implicitContentHeight, leftInset, rightInset, topInset, bottomInset, leftPadding, rightPadding, topPadding,
        bottomPadding, padding, horizontalPadding, spacing, icon, contentItem, background, checked, highlighted, flat,
        down, visualFocus, palette, mirrored, display, text, font;
    // IconLabel
    int lSpacing, lMirrored, lDisplay, lIcon, lText, lFont, lColor;
    // Rectangle and its border
    int rImplicitWidth, rImplicitHeight, rVisible, rColor, rBorder, borderColor, borderWidth;
    // Palette roles
    int brightText, highlight, windowText, buttonText, dark, buttonRole, mid;

    // Looks up the three element types, then every property index. The border and palette indices
    // need a live object, because they are read from the meta object of the group that the
    // property returns; a throwaway Rectangle and Button supply them.
    bool resolve(std::string *error) {
        button = dekFindElementType("ZeTavo.Templates", "Button");
        iconLabel = dekFindElementType("ZeTavo.Controls.impl", "IconLabel");
        rectangle = dekFindElementType("ZeTavo", "Rectangle");
        if (!button || !iconLabel || !rectangle) {
            *error = "the Button tree's element types are not registered";
            return false;
        }
        Index b{button->metaObject};
        implicitWidth = b("implicitWidth"), implicitHeight = b("implicitHeight");
        implicitBackgroundWidth = b("implicitBackgroundWidth"), implicitBackgroundHeight = b("implicitBackgroundHeight");
        implicitContentWidth = b("implicitContentWidth"), implicitContentHeight = b("implicitContentHeight");
        leftInset = b("leftInset"), rightInset = b("rightInset"), topInset = b("topInset"), bottomInset = b("bottomInset");
        leftPadding = b("leftPadding"), rightPadding = b("rightPadding"), topPadding = b("topPadding");
        bottomPadding = b("bottomPadding"), padding = b("padding"), horizontalPadding = b("horizontalPadding");
        spacing = b("spacing"), icon = b("icon"), contentItem = b("contentItem"), background = b("background");
        checked = b("checked"), highlighted = b("highlighted"), flat = b("flat"), down = b("down");
        visualFocus = b("visualFocus"), palette = b("palette"), mirrored = b("mirrored"), display = b("display");
        text = b("text"), font = b("font");
        Index l{iconLabel->metaObject};
        lSpacing = l("spacing"), lMirrored = l("mirrored"), lDisplay = l("display"), lIcon = l("icon");
        lText = l("text"), lFont = l("font"), lColor = l("color");
        Index r{rectangle->metaObject};
        rImplicitWidth = r("implicitWidth"), rImplicitHeight = r("implicitHeight"), rVisible = r("visible");
        rColor = r("color"), rBorder = r("border");
        ZObject *probe = rectangle->create(nullptr);
        ZObject *border = object(probe, rBorder);
        if (!border) {
            delete probe;
            *error = "a Rectangle has no border group";
            return false;
        }
        borderColor = border->metaObject()->indexOfProperty("color");
        borderWidth = border->metaObject()->indexOfProperty("width");
        delete probe;
        ZObject *control = button->create(nullptr);
        ZObject *pal = object(control, palette);
        // Index only stores the pointer, so building it from null does no harm: p is not called
        // until the check below has passed.
        Index p{pal ? pal->metaObject() : nullptr};
        if (!pal) {
            delete control;
            *error = "a Button has no palette";
            return false;
        }
        brightText = p("brightText"), highlight = p("highlight"), windowText = p("windowText");
        buttonText = p("buttonText"), dark = p("dark"), buttonRole = p("button"), mid = p("mid");
        delete control;
        return true;
    }

    static double num(const ZObject *o, int i) {
        // The starting value is what the caller gets if the read stores nothing; flag(), color()
        // and object() work the same way.
        double v = 0;
        o->readProperty(i, &v);
        return v;
    }
    static bool flag(const ZObject *o, int i) {
        bool v = false;
        o->readProperty(i, &v);
        return v;
    }
    static ZColor color(const ZObject *o, int i) {
        ZColor v;
        o->readProperty(i, &v);
        return v;
    }
    static ZObject *object(const ZObject *o, int i) {
        ZObject *v = nullptr; // every object pointer property stores a plain pointer
        o->readProperty(i, &v);
        return v;
    }
    static void setObject(ZObject *o, int i, ZObject *value) {
        // The variant is given the property's own declared type and the address of the pointer, so
        // the value arrives as the type the property declares and not as a plain ZObject pointer.
        o->writeProperty(i, ZVariant(o->metaObject()->property(i)->type, &value));
    }
    // Changes one field of a property that holds a whole value, such as icon: read a copy, set the
    // field in the copy, write the copy back. Fields set earlier survive, so setting height after
    // width keeps the width of 24. If the field is unknown or has no setter, the value goes back
    // unchanged.
    static void setField(ZObject *o, int property, const char *field, const ZVariant &value) {
        ZVariant v = o->readProperty(property);
        const ZMetaObject *vm = v.metaType().metaObject();
        const int fi = vm ? vm->indexOfProperty(field) : -1;
        if (fi >= 0 && vm->property(fi)->valueSetter) vm->property(fi)->valueSetter(v.data(), value);
        o->writeProperty(property, v);
    }
    static ZColor blend(const ZColor &a, const ZColor &b, double factor) {
        // Each channel, alpha included, is mixed on its own: 0.2 and 0.6 with factor 0.5 give 0.4.
        // Factor 0 gives a, factor 1 gives b, and values outside that range are clamped.
        const double f = std::clamp(factor, 0.0, 1.0);
        auto mix = [f](double x, double y) { return x * (1.0 - f) + y * f; };
        return ZColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                                mix(a.alphaF(), b.alphaF()));
    }

    ZObject *build() const {
        // Laid out once the tree stands, as the engine does it.
        ZDeferredUpdate::Batch batch;
        ZObject *c = button->create(nullptr);
        // label and rect get c as their parent, and the callers delete only c.
        ZObject *label = iconLabel->create(c);
        ZObject *rect = rectangle->create(c);
        // Constants.
        c->writeProperty(padding, ZVariant::fromValue(6.0));
        c->writeProperty(spacing, ZVariant::fromValue(6.0));
        setField(c, icon, "width", ZVariant::fromValue(24.0));
        setField(c, icon, "height", ZVariant::fromValue(24.0));
        setObject(c, contentItem, label);
        setObject(c, background, rect);
        rect->writeProperty(rImplicitWidth, ZVariant::fromValue(100.0));
        rect->writeProperty(rImplicitHeight, ZVariant::fromValue(40.0));
        // Bindings, in the document's order.
        c->writeProperty(implicitWidth,
                         ZVariant::fromValue(std::max(num(c, implicitBackgroundWidth) + num(c, leftInset) + num(c, rightInset),
                                                      num(c, implicitContentWidth) + num(c, leftPadding) + num(c, rightPadding))));
        // Nothing re-evaluates these values later: each is computed once from what the getters
        // return at this moment, so the order of the writes matters. For example, a background
        // height of 40 without insets against a content height of 20 with paddings of 6 and 6
        // gives max(40, 32) = 40.
        c->writeProperty(implicitHeight,
                         ZVariant::fromValue(std::max(num(c, implicitBackgroundHeight) + num(c, topInset) + num(c, bottomInset),
                                                      num(c, implicitContentHeight) + num(c, topPadding) + num(c, bottomPadding))));
        // Needs the padding constant written above: 6 + 2 = 8.
        c->writeProperty(horizontalPadding, ZVariant::fromValue(num(c, padding) + 2));
        const ZObject *pal = object(c, palette);
        // The first match wins: checked or highlighted gives brightText; flat and not pressed
        // gives highlight with focus, windowText without; everything else gives buttonText, so a
        // flat button that is pressed ends there. It is run once for the icon and once for the
        // label, as two bindings would be.
        auto textColor = [&] {
            return flag(c, checked) || flag(c, highlighted) ? color(pal, brightText)
                   : flag(c, flat) && !flag(c, down)
                       ? (flag(c, visualFocus) ? color(pal, highlight) : color(pal, windowText))
                       : color(pal, buttonText);
        };
        // Has to come before the icon is handed to the label below, since the label receives the
        // whole icon value as it stands then, with size and colour.
        setField(c, icon, "color", ZVariant::fromValue(textColor()));
        label->writeProperty(lSpacing, ZVariant::fromValue(num(c, spacing)));
        label->writeProperty(lMirrored, ZVariant::fromValue(flag(c, mirrored)));
        label->writeProperty(lDisplay, c->readProperty(display));
        label->writeProperty(lIcon, c->readProperty(icon));
        label->writeProperty(lText, c->readProperty(text));
        label->writeProperty(lFont, c->readProperty(font));
        label->writeProperty(lColor, ZVariant::fromValue(textColor()));
        // The background is hidden only for a flat button that is neither pressed, checked nor
        // highlighted.
        rect->writeProperty(rVisible, ZVariant::fromValue(!flag(c, flat) || flag(c, down) || flag(c, checked) ||
                                                         flag(c, highlighted)));
        // The base colour is dark when checked or highlighted, otherwise the palette's button
        // colour. Pressing moves it halfway to mid; unpressed, the factor 0 leaves the base as it
        // is, though mid is still read.
        rect->writeProperty(rColor, ZVariant::fromValue(blend(flag(c, checked) || flag(c, highlighted) ? color(pal, dark)
                                                                                                      : color(pal, buttonRole),
                                                              color(pal, mid), flag(c, down) ? 0.5 : 0.0)));
        ZObject *border = object(rect, rBorder);
        border->writeProperty(borderColor, ZVariant::fromValue(color(pal, highlight)));
        // The focus frame is switched by its width alone, 2 or 0; the colour above is written
        // either way.
        border->writeProperty(borderWidth, ZVariant::fromValue(flag(c, visualFocus) ? 2.0 : 0.0));
        return c;
    }
};

void BM_ButtonHandBuilt(benchmark::State &state) {
    std::string error;
    if (!importStyle(&error)) return state.SkipWithError(error.c_str());
    HandBuiltButton hand;
    {
        // The document is loaded first: its imports register the element types the hand-built
        // tree is made of. The hand-built tree stands for the document's: the same values where
        // it matters.
        ZDekEngine engine;
        ZObject *fromDocument = engine.createType(kModule, "Button", &error);
        if (!fromDocument) return state.SkipWithError(error.c_str());
        // The type pointers and indices found here are used in the measured loop, after this
        // block's engine is gone.
        if (!hand.resolve(&error)) {
            delete fromDocument;
            return state.SkipWithError(error.c_str());
        }
        ZObject *byHand = hand.build();
        auto same = [&](const ZObject *a, const ZObject *b, const char *name) {
            // A missing part on either side counts as a difference, so a null object is never
            // read.
            return a && b && a->property(name) == b->property(name);
        };
        // The indices were taken from the template type but are applied to the document's root as
        // well, so both roots must number these properties alike.
        auto part = [&](const ZObject *o, int i) { return HandBuiltButton::object(o, i); };
        // Six values are compared, on freshly created buttons. Branches of build() for other
        // states, such as pressed or focused, are not covered by this check and need care when the
        // document changes.
        const bool agree = same(fromDocument, byHand, "implicitWidth") && same(fromDocument, byHand, "implicitHeight") &&
                           same(fromDocument, byHand, "horizontalPadding") &&
                           same(part(fromDocument, hand.contentItem), part(byHand, hand.contentItem), "color") &&
                           same(part(fromDocument, hand.background), part(byHand, hand.background), "color") &&
                           same(part(fromDocument, hand.background), part(byHand, hand.background), "visible");
        delete byHand;
        delete fromDocument;
        if (!agree) return state.SkipWithError("the hand-built Button differs from the document's");
    }
    AllocationMeter meter;
    for (auto _ : state) {
        meter.start();
        ZObject *c = hand.build();
        // As in the other two paths, deletion falls outside the counters but inside the time, so
        // the three Button results can be compared directly.
        meter.stop();
        benchmark::DoNotOptimize(c);
        delete c;
    }
    meter.report(state);
}
} // namespace

BENCHMARK(BM_ControlFromUnit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonFromUnit)->Unit(benchmark::kMicrosecond);
// Read this next to ButtonFromUnit: the gap is what the engine adds over plain calls that build
// the same tree.
BENCHMARK(BM_ButtonHandBuilt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModuleFromUnit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthGridFromUnit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControlFromSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonFromSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ModuleFromSource)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
