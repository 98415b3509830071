/*
 * Turns a PATH=VALUE assignment into a write on a tree of live objects. applyAssignment splits the
 * text at the equals sign, cuts the path into segments with splitPath and walks from the root
 * through object properties and labelled children until it reaches the property to write.
 * parseValue converts the text by the property's declared type, and for an @PATH value it calls
 * back into objectAt, which walks the same kind of path to an object. The write then goes through
 * the engine, and noteDetached records an object the write displaced in the caller's list, which
 * is handed to each SceneTree built here. Failures travel up as a false or null result with the
 * reason in a string.
 */
#include "sceneset.h"

#include "scenetext.h"
#include "scenetree.h"

#include "ze/tavo/ztavoitem.h"
#include "ze/zcolor.h"
#include "ze/zurl.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <functional>

namespace dekscene {

namespace {
// A type may have no name, and a std::string must not be built from a null pointer, hence the
// fallback text.
std::string typeName(ZMetaType type) { return type.name() ? type.name() : "value of unknown type"; }

// Joins the names with commas for error messages; the separator is left out before the first one.
std::string fieldNames(const ZMetaObject *fields) {
    std::string s;
    for (int i = 0; i < fields->propertyCount(); ++i) s += (i ? ", " : "") + std::string(fields->property(i)->name);
    return s;
}

// Each key is shown with its number, as in "Name (2)", because parseEnum accepts either form.
std::string enumKeys(const ZMetaEnum &e) {
    std::vector<std::string> keys;
    for (const ZMetaEnumKey &k : e.keys) keys.push_back(std::string(k.name) + " (" + std::to_string(k.value) + ")");
    return listOr(keys);
}

// Reads a decimal integer with an optional single sign. False with *outOfRange unset means the
// text is no integer at all; false with it set means the digits are fine but the number does not
// fit an int. *value is written only on success.
bool parseInt(std::string_view text, int *value, bool *outOfRange) {
    *outOfRange = false;
    std::string_view digits = text;
    bool negative = false;
    // The sign is stripped by hand because std::from_chars does not accept a leading plus. Only
    // one is taken: "+-5" leaves "-5", whose minus then fails the digit check.
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return false;
    // The cast matters: std::isdigit is undefined for a negative char, which a UTF-8 byte can be.
    // With only digits left, from_chars can fail for nothing but overflow.
    for (char c : digits)
        if (!std::isdigit(uint8_t(c))) return false;
    long long v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 10);
    // The sign is applied before the range check so that the lowest int passes: "-2147483648"
    // gives 2147483648, then the negated value, which equals INT_MIN. Without the minus the same
    // digits are out of range.
    if (ec == std::errc() && negative) v = -v;
    // The comma expression sets the flag and returns false. This covers both numbers too long for
    // a long long and those that fit one but not an int.
    if (ec != std::errc() || v < INT_MIN || v > INT_MAX) return *outOfRange = true, false;
    *value = int(v);
    return true;
}

// True for empty text as well, so a caller has to check the length itself.
bool isHex(std::string_view s) {
    for (char c : s)
        if (!std::isxdigit(uint8_t(c))) return false;
    return true;
}

// An enumeration value by key ("IconOnly"), by keys joined with '|' for flags, or by number (any
// integer).
bool parseEnum(const ZMetaEnum &e, std::string_view text, int *value, std::string *why) {
    bool outOfRange = false;
    int number = 0;
    // A number is taken as it is, a value the enumeration lacks included: documents meet those too.
    if (parseInt(text, &number, &outOfRange)) return *value = number, true;
    // Text made only of digits is reported as too large here, rather than as an unknown key
    // further down.
    if (outOfRange) {
        *why = "'" + std::string(text) + "' is beyond the range of an int";
        return false;
    }
    int combined = 0;
    size_t start = 0;
    // Takes one key per turn and ORs its value in: for a flag enumeration, "A|B" with values 1 and
    // 4 gives 5. Each piece is looked up as a key, so numbers are accepted only when they make up
    // the whole text.
    while (true) {
        // For an enumeration that is not a flag the bar is not searched for, so the whole text is
        // one key and "A|B" is reported as unknown.
        size_t bar = e.isFlag ? text.find('|', start) : std::string_view::npos;
        std::string_view key = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        int v = 0;
        if (!e.keyToValue(key, &v)) {
            std::vector<std::string> names;
            for (const ZMetaEnumKey &k : e.keys) names.push_back(k.name);
            std::vector<std::string> close = closestNames(key, names);
            *why = "'" + std::string(key) + "' is not a key of the enumeration " + e.name +
                   (close.empty() ? "" : " (did you mean " + listOr(close) + "?)") + ": write one of " + enumKeys(e) +
                   (e.isFlag ? ", or several joined by |" : "");
            return false;
        }
        combined |= v;
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    *value = combined;
    return true;
}

// Finds the object a path names ("" the root), for `@PATH` values.
using ObjectResolver = std::function<ZObject *(const std::string &path, std::string *why)>;

// Whether `null` resets a property of `type` to undefined: a value type, a colour (a palette
// role) or an untyped property, which a binding then reads as an application would see them.
bool resettableToUndefined(ZMetaType type) {
    // Held objects are absent from this list because parseValue handles their null earlier, as a
    // typed null pointer rather than undefined.
    return valueTypeFields(type) || type == ZMetaType::fromType<ZColor>() || type == ZMetaType::fromType<ZVariant>();
}

// VALUE for a property or field of `type` (`e`: the enumeration an integer holds, if any).
bool parseValue(ZMetaType type, const ZMetaEnum *e, std::string_view text, ZVariant *out, std::string *why,
                const ObjectResolver &resolve = {}) {
    const std::string quotedText = "'" + std::string(text) + "'";
    bool outOfRange = false;
    // Objects come first so that "null" means a null pointer for them, before the general test
    // below gives it the meaning undefined.
    if (holdsObject(type)) {
        if (text == "null") {
            *out = ZVariant(type); // a null pointer
            return true;
        }
        // Without a resolver, as when a field of a value type is parsed, null is the only object
        // value accepted.
        if (!text.starts_with("@") || !resolve) {
            *why = "it holds an object (" + typeName(type) + "): write null, or @PATH for another object of the tree "
                   "(@contentItem, @ for the root); set a property of the object with a dotted path instead";
            return false;
        }
        // The text after the @ is the path, so a bare "@" passes an empty path, which objectAt
        // answers with the root. On failure the resolver has already filled in the reason.
        ZObject *object = resolve(std::string(text.substr(1)), why);
        if (!object) return false;
        // The declared class is checked against the object's real one, derived classes included. A
        // type that carries no metaObject skips the check.
        const ZMetaObject *wanted = type.metaObject();
        if (wanted && !object->metaObject()->inherits(wanted)) {
            *why = quotedText + " is a " + object->metaObject()->className() + ", not a " + wanted->className();
            return false;
        }
        *out = ZVariant(type, &object);
        return true;
    }
    // Tested before the type branches, so the word null is never taken as text: a ZString property
    // refuses it, and an untyped one becomes undefined rather than the string "null".
    if (text == "null") {
        if (resettableToUndefined(type)) {
            *out = ZVariant(); // undefined
            return true;
        }
        *why = "null can only be set on a property that holds an object; this one is a " + typeName(type) +
               " (null also resets a value type, a colour or a var to undefined)";
        return false;
    }
    if (type == ZMetaType::fromType<double>()) {
        double d = 0;
        if (!parseNumber(text, &d, &outOfRange)) {
            *why = outOfRange ? quotedText + " is beyond the range of a double"
                              : quotedText + " is not a number (double): write a decimal such as 6, -2.5 or 1e3, or inf, -inf or nan";
            return false;
        }
        *out = ZVariant::fromValue(d);
    } else if (type == ZMetaType::fromType<int>()) {
        int i = 0;
        // An enumeration is stored as an int, so it shares this branch; the declaration only
        // changes how the text is read and which error is given.
        if (e) {
            if (!parseEnum(*e, text, &i, why)) return false;
        } else if (!parseInt(text, &i, &outOfRange)) {
            *why = outOfRange ? quotedText + " is beyond the range of an int"
                              : quotedText + " is not an integer (int): write a whole number such as 300 or -1";
            return false;
        }
        *out = ZVariant::fromValue(i);
    } else if (type == ZMetaType::fromType<bool>()) {
        if (text != "true" && text != "false") {
            *why = quotedText + " is not a boolean (bool): write true or false";
            return false;
        }
        *out = ZVariant::fromValue(text == "true");
    } else if (type == ZMetaType::fromType<ZString>()) {
        *out = ZVariant::fromValue(ZString::fromUtf8(text));
    } else if (type == ZMetaType::fromType<ZUrl>()) {
        *out = ZVariant::fromValue(ZUrl::fromUtf8(text));
    } else if (type == ZMetaType::fromType<ZColor>()) {
        // Length, leading # and hex digits are all checked before the conversion, so named colours
        // and short forms are refused. Seven characters is #rrggbb; nine puts the alpha first.
        if (!(text.size() == 7 || text.size() == 9) || text[0] != '#' || !isHex(text.substr(1))) {
            *why = quotedText + " is not a colour (ZColor): write #rrggbb or #aarrggbb, such as #ff0000 or #80ff0000";
            return false;
        }
        ZColor c = ZColor::fromString(ZString::fromUtf8(text).view());
        *out = ZVariant::fromValue(c);
    } else if (type == ZMetaType::fromType<ZVariant>()) {
        // Untyped: what the text reads as (a boolean, a number), else the string.
        double d = 0;
        // Numbers are stored as double even when whole, so "12" becomes 12.0. Text that
        // parseNumber rejects stays a string.
        if (text == "true" || text == "false") *out = ZVariant::fromValue(text == "true");
        else if (parseNumber(text, &d)) *out = ZVariant::fromValue(d);
        else *out = ZVariant::fromValue(ZString::fromUtf8(text));
    } else {
        *why = "it is a " + typeName(type) + ", which cannot be set from the command line";
        return false;
    }
    return true;
}

// An empty path stands for the root, which has no label to print; any other object shows its path
// with its class in parentheses.
std::string describe(const std::string &path, const ZObject *o) {
    return path.empty() ? std::string("the root ") + o->metaObject()->className()
                        : path + " (" + o->metaObject()->className() + ")";
}

// "indicator[0].color" -> "indicator", "[0]", "color"; false when a name is empty or a
// position is not a number in brackets.
bool splitPath(std::string_view path, std::vector<std::string> *segments) {
    size_t i = 0;
    // The bound is inclusive so that a trailing dot is seen: for "a." the second turn starts at
    // the end, finds an empty piece and returns false. An empty path fails the same way.
    while (i <= path.size()) {
        size_t dot = path.find('.', i);
        std::string_view piece = path.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
        size_t bracket = piece.find('[');
        // With no bracket the position is npos and the name is the whole piece. For
        // "indicator[0].color" the first piece is "indicator[0]", its bracket is at 9 and the name
        // is "indicator".
        std::string_view name = piece.substr(0, bracket);
        if (!name.empty()) segments->emplace_back(name);
        else if (bracket != 0) return false;
        // Takes consecutive positions such as "[0][2]" as separate segments. An unclosed or empty
        // bracket fails, and so does text after a closing one, as in "a[0]b".
        while (bracket != std::string_view::npos) {
            size_t close = piece.find(']', bracket);
            if (close == std::string_view::npos || close == bracket + 1) return false;
            std::string_view digits = piece.substr(bracket + 1, close - bracket - 1);
            for (char c : digits)
                if (!std::isdigit(uint8_t(c))) return false;
            // The brackets stay in the segment: later code tells a position from a name by the
            // first character and compares it with child labels as text, so "[00]" and "[0]"
            // differ.
            segments->push_back("[" + std::string(digits) + "]");
            bracket = close + 1 == piece.size() ? std::string_view::npos : close + 1;
            if (bracket != std::string_view::npos && piece[bracket] != '[') return false;
        }
        if (dot == std::string_view::npos) break;
        i = dot + 1;
    }
    return !segments->empty();
}

std::string unknownName(const std::string &where, const ZObject *o, const std::string &name,
                        const std::vector<LabelledChild> &children) {
    // Suggestions draw on properties and child labels together, since either can be the next step
    // of a path.
    std::vector<std::string> candidates;
    const ZMetaObject *m = o->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) candidates.push_back(m->property(i)->name);
    for (const LabelledChild &c : children) candidates.push_back(c.label);
    std::vector<std::string> close = closestNames(name, candidates);
    return describe(where, o) + " has no property or child '" + name + "'" +
           (close.empty() ? "" : "; did you mean " + listOr(close) + "?");
}

std::string readOnly(const std::string &where, const ZObject *o, const ZMetaPropertyDecl *decl) {
    std::string s = "'" + std::string(decl->name) + "' of " + describe(where, o) + " is read-only";
    // For a property derived from others, the message names those inputs, so the user can reach
    // the same effect by setting them.
    if (!decl->dependsOn.empty()) {
        std::vector<std::string> inputs(decl->dependsOn.begin(), decl->dependsOn.end());
        s += "; it follows " + listAnd(inputs) + ", which may be set instead";
    }
    return s;
}
} // namespace

// The object an object path names: labels of children and properties that hold objects.
ZObject *objectAt(const ZDekEngine &engine, ZObject *root, const std::string &path, const DetachedList *detached,
                  std::string *why) {
    std::vector<std::string> segments;
    // The empty path has to be answered before splitPath, which would reject it.
    if (path.empty()) return root;
    if (!splitPath(path, &segments)) {
        *why = "'@" + path + "' is not a path of an object: write labels joined by dots (@contentItem, @header, @[0])";
        return nullptr;
    }
    const SceneTree tree(engine, root, detached);
    ZObject *object = root;
    std::string where;
    for (const std::string &name : segments) {
        const ZMetaObject *m = object->metaObject();
        // A position is never looked up as a property; -1 sends it straight to the children.
        const int index = name[0] == '[' ? -1 : m->indexOfProperty(name);
        const std::vector<LabelledChild> &children = tree.children(object);
        ZObject *next = nullptr;
        // Only a property that holds an object is followed. One of another type falls through to
        // the children, so a child with the same label can still be reached.
        if (index >= 0 && holdsObject(m->property(index)->type)) {
            ZVariant held = object->readProperty(index);
            next = objectIn(held);
            if (!next) {
                *why = "'" + name + "' of " + describe(where, object) + " is null";
                return nullptr;
            }
        } else {
            for (const LabelledChild &c : children)
                if (c.label == name) next = c.object;
            if (!next) {
                *why = "@" + path + ": " + unknownName(where, object, name, children);
                return nullptr;
            }
        }
        object = next;
        where = joinPath(where, name);
    }
    return object;
}

// The object a property held before a write takes it out of the tree, when nothing else holds it.
// Whether placing one of the two in the other would make the item tree a cycle: one is the
// other or is placed, however deep, in it.
bool wouldCycle(ZObject *object, ZObject *written) {
    // Climbs from the inner item through its parents, the item itself included, so an object
    // counts as within itself. An object that is not a ZTavoItem casts to null, and the loop ends
    // at once with false.
    auto within = [](ZObject *inner, const ZObject *outer) {
        for (ZTavoItem *p = ze_objectcast<ZTavoItem>(inner); p; p = p->parentItem())
            if (p == outer) return true;
        return false;
    };
    return written && (within(object, written) || within(written, object));
}

// Records an object that a write has just displaced, with the path of the property that held it.
// Call it after the write, because it reads the holder's current properties. An object whose
// parent is not the holder is skipped.
void noteDetached(ZObject *holder, ZObject *before, const std::string &path, DetachedList *detached) {
    if (!detached || !before || before->parent() != holder) return;
    const ZMetaObject *m = holder->metaObject();
    // Another property of the holder may still refer to the object, or the write may have put the
    // same one back; in both cases it is not detached.
    for (int i = 0; i < m->propertyCount(); ++i)
        if (holdsObject(m->property(i)->type)) {
            ZVariant held = holder->readProperty(i);
            if (objectIn(held) == before) return; // held still
        }
    // Keeps each object in the list once, under the path recorded first.
    for (const Detached &d : *detached)
        if (d.object == before) return;
    detached->push_back({path, before});
}

bool applyAssignment(ZDekEngine &engine, ZObject *root, const std::string &assignment, std::string *error,
                     DetachedList *detached) {
    // Every failure goes through here, so the message starts with the assignment as given and the
    // caller gets false.
    auto fail = [&](const std::string &why) {
        *error = "--set " + zJsonQuoted(assignment) + ": " + why;
        return false;
    };
    // Only the first equals sign separates, so a value may contain more of them: "a.b=x=y" has the
    // path "a.b" and the value "x=y".
    size_t eq = assignment.find('=');
    if (eq == std::string::npos) return fail("expected PATH=VALUE, such as down=true or indicator.width=40");
    std::string path = assignment.substr(0, eq), text = assignment.substr(eq + 1);
    std::vector<std::string> segments;
    if (!splitPath(path, &segments))
        return fail("'" + path + "' is not a path: write names joined by dots, with [n] for a child by position "
                              "(indicator.width, font.pixelSize, indicator[0].color)");
    // An @PATH value is resolved from the root, not from the object whose property is being set.
    const ObjectResolver resolve = [&](const std::string &objectPath, std::string *why) {
        return objectAt(engine, root, objectPath, detached, why);
    };

    const SceneTree tree(engine, root, detached);
    ZObject *object = root;
    std::string where; // the path of `object`, as the output labels it
    // Each turn either moves object and where one step down together or returns. The last segment
    // always returns from inside the loop, with a write or an error.
    for (size_t s = 0; s < segments.size(); ++s) {
        const std::string &name = segments[s];
        const bool last = s + 1 == segments.size();
        const ZMetaObject *m = object->metaObject();
        int index = name[0] == '[' ? -1 : m->indexOfProperty(name);
        const std::vector<LabelledChild> &children = tree.children(object);
        // Any property of that name takes precedence here, so a child is looked for only when
        // there is none.
        if (index < 0) {
            // A child by id or position.
            ZObject *child = nullptr;
            for (const LabelledChild &c : children)
                if (c.label == name) child = c.object;
            if (!child) return fail(unknownName(where, object, name, children));
            if (last) return fail(joinPath(where, name) + " is an object: set one of its properties, such as " +
                                  joinPath(where, name) + ".visible=false");
            object = child;
            where = joinPath(where, name);
            continue;
        }
        const ZMetaPropertyDecl *decl = m->property(index);
        // Field `fi` of the value type the property holds, set to VALUE.
        auto setField = [&](const ZMetaObject *fields, int fi) {
            const ZMetaPropertyDecl *field = fields->property(fi);
            ZVariant fieldValue;
            std::string why;
            if (!parseValue(field->type, fieldEnumeration(fields, fi), text, &fieldValue, &why))
                return fail("cannot set '" + name + "." + field->name + "': " + why);
            // The engine receives the owning object and a dotted name such as "font.pixelSize", so
            // this code does not read, change and write back the whole value.
            if (!engine.setPropertyValue(object, name + "." + field->name, fieldValue))
                return fail(describe(where, object) + " refused the write of '" + name + "'");
            return true;
        };
        // Comes before the writable check on purpose: a read-only property can still be passed
        // through to set something on the object it holds.
        if (!last && holdsObject(decl->type)) {
            ZVariant held = object->readProperty(index);
            ZObject *next = objectIn(held);
            if (!next) return fail("'" + name + "' of " + describe(where, object) + " is null: it has no '" + segments[s + 1] + "'");
            object = next;
            where = joinPath(where, name);
            continue;
        }
        if (!(decl->flags & ZMetaPropertyDecl::Writable)) {
            // The one write allowed on a read-only property: null, on a constant object property
            // without a getter.
            if (last && text == "null" && holdsObject(decl->type) && (decl->flags & ZMetaPropertyDecl::Constant) && !decl->getter) {
                // An object the control provides itself (its palette): made unreadable, as for a
                // control that has none, so that the bindings reading it see null.
                object->setStoredValue(index, ZVariant(decl->type));
                // The value was put in the store directly instead of through the engine, so the
                // change has to be announced here for dependent bindings to see it.
                object->notifyPropertyChanged(index);
                return true;
            }
            return fail(readOnly(where, object, decl));
        }
        if (!last) {
            // From here the path must end in a field of a value type. For "font.pixelSize" s is 0
            // and there are two segments, so s + 2 matches; a third segment would ask for a part
            // of a field and is refused.
            const ZMetaObject *fields = valueTypeFields(decl->type);
            if (!fields)
                return fail("'" + name + "' of " + describe(where, object) + " is a " + typeName(decl->type) +
                            ": it has no '" + segments[s + 1] + "'");
            if (s + 2 != segments.size())
                return fail("'" + segments[s + 1] + "' of '" + name + "' is a field of a " + typeName(decl->type) +
                            ": it has no '" + segments[s + 2] + "'");
            int fi = fields->indexOfProperty(segments[s + 1]);
            // "font[0]" also arrives here, as "font" and "[0]"; the bracket test rejects a
            // position whatever the lookup returned.
            if (fi < 0 || segments[s + 1][0] == '[') {
                std::vector<std::string> names;
                for (int i = 0; i < fields->propertyCount(); ++i) names.push_back(fields->property(i)->name);
                std::vector<std::string> close = closestNames(segments[s + 1], names);
                return fail(typeName(decl->type) + " has no field '" + segments[s + 1] + "'" +
                            (close.empty() ? "" : "; did you mean " + listOr(close) + "?") + " (fields: " + fieldNames(fields) + ")");
            }
            return setField(fields, fi);
        }
        // A value type cannot be written as a whole from text. The word null skips this block and
        // reaches parseValue, which turns it into undefined, even for a type with a single field.
        if (const ZMetaObject *fields = valueTypeFields(decl->type); fields && text != "null") {
            // A value of one field is written as that field (locale=en_US).
            if (fields->propertyCount() == 1) return setField(fields, 0);
            // The example names a numeric field where there is one (font.pixelSize, icon.width).
            int example = 0;
            for (int i = 0; i < fields->propertyCount(); ++i) {
                ZMetaType t = fields->property(i)->type;
                if (t == ZMetaType::fromType<int>() || t == ZMetaType::fromType<double>()) {
                    example = i;
                    break;
                }
            }
            return fail("'" + name + "' of " + describe(where, object) + " is a " + typeName(decl->type) +
                        ": set one of its fields, such as " + joinPath(where, name) + "." + fields->property(example)->name +
                        "=20 (fields: " + fieldNames(fields) + "), or null for undefined");
        }
        ZVariant value;
        std::string why;
        // Parsing finishes before anything is written, so a bad value leaves the object untouched.
        if (!parseValue(decl->type, enumerationOf(m, index), text, &value, &why, resolve))
            return fail("cannot set '" + name + "' of " + describe(where, object) + ": " + why);
        // Must be read before the write; afterwards the property no longer tells which object it
        // held.
        ZVariant before = holdsObject(decl->type) ? object->readProperty(index) : ZVariant();
        if (!engine.setPropertyValue(object, name, value))
            return fail(describe(where, object) + " refused the write of '" + name + "'");
        // The host may keep the object it had (an item placed into itself or into its own child).
        if (holdsObject(decl->type)) {
            // A successful return from the engine is not enough for objects, so the property is
            // read back and compared with what was asked for. Writing null expects to find null.
            ZObject *held = objectIn(object->readProperty(index));
            ZObject *written = objectIn(value);
            if (held != written)
                return fail(describe(where, object) + " refused the write of '" + name + "': it still holds " +
                            (held ? held->metaObject()->className() : std::string("null")) +
                            (wouldCycle(object, written) ? " (an item cannot be placed in itself or in one of its own children)" : ""));
        }
        // Runs only once the write is confirmed, so an object that stayed in place is not listed
        // as detached.
        noteDetached(object, objectIn(before), joinPath(where, name), detached);
        return true;
    }
    return true;
}

} // namespace dekscene
