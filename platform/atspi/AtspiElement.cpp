/*
 * Presents one AT-SPI object as an AccessibleElement: each query opens the library interface it
 * needs (text, editable text, component, document), asks, and releases it. Callers use UTF-16
 * offsets, while toolkits other than Qt count in code points, so offsets are converted by walking
 * the UTF-8 text read from the object. The toolkit answer is asked once and kept in a flag shared
 * by all elements of one application. The focus search runs over the application's windows, active
 * ones first, with a limited budget. Insertion deletes the selection, inserts, then reads the
 * field back, and sets the whole contents when the read-back differs.
 */
#include "platform/atspi/AtspiElement.h"

#include <atspi/atspi.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace orvane {

namespace {

// One budget is shared by both passes of a focusedElement call, and each visited element spends
// one unit.
constexpr int searchLimit = 5000; // elements examined when looking for the focus

// Holds the GError of one library call and frees it on scope exit; operator& lets it stand where a
// GError** is expected, and failure is judged by whether any error was set.
struct ErrorSink {
    GError* error = nullptr;
    ~ErrorSink() { g_clear_error(&error); }
    GError** operator&() { return &error; }
    bool failed() const { return error != nullptr; }
};

// Copies a string handed over by the library and frees the original; null becomes nullopt, so a
// missing string stays distinct from an empty one.
std::optional<std::string> taken(gchar* text)
{
    if (!text)
        return std::nullopt;
    std::string out(text);
    g_free(text);
    return out;
}

// Bytes in a UTF-8 sequence from its lead byte, e.g. 0x41 → 1, 0xC3 → 2, 0xE2 → 3, 0xF0 → 4; a
// byte from 0x80 to 0xBF is read as a 2-byte lead.
std::size_t sequenceLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Walks the text by code points; `stop` gets (byte offset, UTF-16 units so
// far, code points so far) before each one and at the end, and ends the
// walk by returning true.
template <typename Stop>
void walk(const std::string& text, Stop stop)
{
    std::size_t byte = 0;
    std::int64_t units = 0, points = 0;
    while (true) {
        // `stop` is called before the end check, so its last call sees the totals for the whole
        // text.
        if (stop(byte, units, points) || byte >= text.size())
            return;
        const std::size_t len = sequenceLength(static_cast<unsigned char>(text[byte]));
        // Only 4-byte sequences need a surrogate pair in UTF-16: "é" (2 bytes) adds 1 unit, a
        // 4-byte character adds 2.
        units += len == 4 ? 2 : 1;
        points += 1;
        // Clamped, so a sequence cut off at the end still ends the walk exactly at text.size().
        byte = std::min(text.size(), byte + len);
    }
}

// The callback never stops the walk, so `out` keeps the count from the final call; e.g. "aé" plus
// one 4-byte character gives 1 + 1 + 2 = 4.
std::int64_t utf16Length(const std::string& text)
{
    std::int64_t out = 0;
    walk(text, [&](std::size_t, std::int64_t units, std::int64_t) {
        out = units;
        return false;
    });
    return out;
}

// The object's states, read afresh in one call. The application's cache
// keeps states only (see AtspiAccessibility): the object's cached set is
// dropped first, so that the library asks the application once, and the set
// it then reads stays as the cache, so that the library's own later
// questions about the object (whether it is transient) need no call.
class States {
public:
    explicit States(AtspiAccessible* object)
    {
        atspi_accessible_clear_cache(object);
        g_clear_object(&object->states);
        if (AtspiStateSet* set = atspi_accessible_get_state_set(object)) {
            // Only the bitmask is kept; with no set returned, known() is false and has() is false
            // for every state.
            states_ = set->states;
            g_object_unref(set);
        }
    }

    bool known() const { return states_.has_value(); }
    bool has(AtspiStateType state) const { return states_ && (*states_ & (std::int64_t{1} << state)) != 0; }

private:
    std::optional<std::int64_t> states_;
};

// Copies extents into a ScreenRect and frees them; a null result, as from a failed call, gives
// nullopt.
std::optional<ScreenRect> rect(AtspiRect* r)
{
    if (!r)
        return std::nullopt;
    ScreenRect out{static_cast<double>(r->x), static_cast<double>(r->y), static_cast<double>(r->width),
        static_cast<double>(r->height)};
    g_free(r);
    return out;
}

// Preorder search for the focused element below `from`, whose states are
// already read.
AtspiAccessible* findFocused(AtspiAccessible* from, const States& states, int& budget)
{
    // Once the budget is used up every remaining call returns nullptr at once, so a very large
    // tree ends the search instead of being walked whole.
    if (budget-- <= 0)
        return nullptr;
    if (states.has(ATSPI_STATE_FOCUSED)) {
        // The caller gets its own reference; the one `from` came with stays with whoever passed
        // it.
        g_object_ref(from);
        return from;
    }
    // The subtree of an element that manages its descendants is not walked; the search moves on to
    // the parent's next child.
    if (states.has(ATSPI_STATE_MANAGES_DESCENDANTS))
        return nullptr;
    ErrorSink error;
    const gint count = atspi_accessible_get_child_count(from, &error);
    for (gint i = 0; i < count && budget > 0; ++i) {
        ErrorSink childError;
        AtspiAccessible* child = atspi_accessible_get_child_at_index(from, i, &childError);
        if (!child)
            continue;
        // Each child's states are read here, one library call per child, before its own subtree is
        // searched.
        AtspiAccessible* found = findFocused(child, States(child), budget);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

} // namespace

ElementRef AtspiElement::wrap(AtspiAccessible* object, std::shared_ptr<int> toolkit)
{
    if (!object)
        return nullptr;
    return std::make_shared<AtspiElement>(object, std::move(toolkit));
}

AtspiElement::AtspiElement(AtspiAccessible* object, std::shared_ptr<int> toolkit)
    : object_(object)
    , toolkit_(toolkit ? std::move(toolkit) : std::make_shared<int>(-1))
{
    // The element holds a reference of its own, released in the destructor.
    g_object_ref(object_);
}

AtspiElement::~AtspiElement()
{
    g_object_unref(object_);
}

// Takes over a reference the library returned: wrap adds its own, so the passed one is released,
// and the new element shares this element's toolkit flag.
ElementRef AtspiElement::child(AtspiAccessible* object)
{
    ElementRef out = wrap(object, toolkit_);
    if (object)
        g_object_unref(object);
    return out;
}

bool AtspiElement::isSame(const AccessibleElement& other) const
{
    const auto* that = dynamic_cast<const AtspiElement*>(&other);
    if (!that)
        return false;
    // Two wrappers of one object match at once; distinct proxies match only when both have an
    // application and a path, and path and bus name are equal.
    if (that->object_ == object_)
        return true;
    const AtspiObject* a = &object_->parent;
    const AtspiObject* b = &that->object_->parent;
    return a->app && b->app && a->path && b->path && std::strcmp(a->path, b->path) == 0
        && std::strcmp(a->app->bus_name, b->app->bus_name) == 0;
}

bool AtspiElement::isQt()
{
    // The answer is written into the shared flag, so every element of the application sees it. A
    // failed lookup or a missing name counts as 0, not Qt, and is not asked again.
    if (*toolkit_ < 0) {
        ErrorSink error;
        AtspiAccessible* app = atspi_accessible_get_application(object_, &error);
        std::optional<std::string> name;
        if (app) {
            ErrorSink nameError;
            name = taken(atspi_accessible_get_toolkit_name(app, &nameError));
            g_object_unref(app);
        }
        *toolkit_ = name == "Qt" ? 1 : 0;
    }
    return *toolkit_ == 1;
}

ElementRef AtspiElement::focusedElement()
{
    int budget = searchLimit;
    ErrorSink error;
    const gint count = atspi_accessible_get_child_count(object_, &error);
    // Active windows first: a focused element in a window in the background is stale.
    for (int pass = 0; pass < 2; ++pass) {
        for (gint i = 0; i < count; ++i) {
            ErrorSink childError;
            AtspiAccessible* window = atspi_accessible_get_child_at_index(object_, i, &childError);
            if (!window)
                continue;
            AtspiAccessible* found = nullptr;
            const States states(window);
            // Pass 0 searches only active windows and pass 1 only the rest, including windows
            // whose states could not be read; each window's states are read again in each pass.
            if (states.has(ATSPI_STATE_ACTIVE) == (pass == 0))
                found = findFocused(window, states, budget);
            g_object_unref(window);
            if (found)
                return child(found);
        }
    }
    return nullptr;
}

ElementRef AtspiElement::focusedWindow()
{
    ErrorSink error;
    const gint count = atspi_accessible_get_child_count(object_, &error);
    for (gint i = 0; i < count; ++i) {
        ErrorSink childError;
        AtspiAccessible* window = atspi_accessible_get_child_at_index(object_, i, &childError);
        if (!window)
            continue;
        // The first active child is taken, and its reference passes to the new element.
        if (States(window).has(ATSPI_STATE_ACTIVE))
            return child(window);
        g_object_unref(window);
    }
    return nullptr;
}

ElementRef AtspiElement::parent()
{
    ErrorSink error;
    AtspiAccessible* up = atspi_accessible_get_parent(object_, &error);
    // A parent returned together with an error is released and not wrapped.
    if (!up || error.failed()) {
        if (up)
            g_object_unref(up);
        return nullptr;
    }
    return child(up);
}

std::optional<std::string> AtspiElement::role()
{
    ErrorSink error;
    std::optional<std::string> name = taken(atspi_accessible_get_role_name(object_, &error));
    return error.failed() ? std::nullopt : name;
}

std::optional<bool> AtspiElement::isEditable()
{
    // nullopt when the states could not be read, so a caller can tell "not editable" from
    // "unknown".
    const States states(object_);
    if (!states.known())
        return std::nullopt;
    return states.has(ATSPI_STATE_EDITABLE);
}

bool AtspiElement::acceptsTextEdits()
{
    // Only checks that the interface is offered; the interface is released at once.
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(object_);
    if (!editable)
        return false;
    g_object_unref(editable);
    return true;
}

std::optional<std::string> AtspiElement::documentURL()
{
    AtspiDocument* document = atspi_accessible_get_document_iface(object_);
    if (!document)
        return std::nullopt;
    std::optional<std::string> url;
    // The attribute names are tried in order and the first non-empty value wins; an empty value
    // counts as none, so the result is nullopt when all are empty or missing.
    for (const char* attribute : {"DocURL", "URI", "URL"}) {
        ErrorSink error;
        url = taken(atspi_document_get_document_attribute_value(document, const_cast<gchar*>(attribute), &error));
        if (url && !url->empty())
            break;
        url.reset();
    }
    g_object_unref(document);
    return url;
}

std::optional<ScreenRect> AtspiElement::frame()
{
    AtspiComponent* component = atspi_accessible_get_component_iface(object_);
    if (!component)
        return std::nullopt;
    ErrorSink error;
    std::optional<ScreenRect> out = rect(atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error));
    g_object_unref(component);
    return error.failed() ? std::nullopt : out;
}

std::optional<std::string> AtspiElement::text()
{
    AtspiText* text = atspi_accessible_get_text_iface(object_);
    if (!text)
        return std::nullopt;
    ErrorSink error;
    // The count and the text are both in the toolkit's units; when the count fails the text is not
    // asked for.
    const gint count = atspi_text_get_character_count(text, &error);
    std::optional<std::string> out;
    if (!error.failed())
        out = taken(atspi_text_get_text(text, 0, count, &error));
    g_object_unref(text);
    return error.failed() ? std::nullopt : out;
}

// Qt already counts in UTF-16, so its offsets pass through. Otherwise the walk stops once `native`
// code points are passed: in a text of one 4-byte character then "a", native 1 → 2 and native 2 →
// 3; an offset past the end gives the whole text's UTF-16 length.
std::int64_t AtspiElement::toUtf16(const std::string& text, std::int64_t native)
{
    if (isQt())
        return native;
    std::int64_t out = 0;
    walk(text, [&](std::size_t, std::int64_t units, std::int64_t points) {
        out = units;
        return points >= native;
    });
    return out;
}

// Stops at the first code point boundary at or after `utf16`, so an offset inside a surrogate pair
// rounds up: for one 4-byte character then "a", utf16 1 → 1, 2 → 1, 3 → 2; past the end gives the
// total number of code points.
std::int64_t AtspiElement::toNative(const std::string& text, std::int64_t utf16)
{
    if (isQt())
        return utf16;
    std::int64_t out = 0;
    walk(text, [&](std::size_t, std::int64_t units, std::int64_t points) {
        out = points;
        return units >= utf16;
    });
    return out;
}

// Native offsets of the first selection when it is non-empty, otherwise the caret as an empty
// range (caret, caret); nullopt without a text interface, or when the caret read fails or is
// negative.
std::optional<std::pair<std::int64_t, std::int64_t>> AtspiElement::nativeSelection()
{
    AtspiText* text = atspi_accessible_get_text_iface(object_);
    if (!text)
        return std::nullopt;
    std::optional<std::pair<std::int64_t, std::int64_t>> out;
    ErrorSink error;
    const gint selections = atspi_text_get_n_selections(text, &error);
    if (!error.failed() && selections > 0) {
        ErrorSink rangeError;
        if (AtspiRange* range = atspi_text_get_selection(text, 0, &rangeError)) {
            if (range->end_offset > range->start_offset)
                out = std::pair<std::int64_t, std::int64_t>(range->start_offset, range->end_offset);
            g_free(range);
        }
    }
    if (!out) {
        ErrorSink caretError;
        const gint caret = atspi_text_get_caret_offset(text, &caretError);
        if (!caretError.failed() && caret >= 0)
            out = std::pair<std::int64_t, std::int64_t>(caret, caret);
    }
    g_object_unref(text);
    return out;
}

std::optional<std::int64_t> AtspiElement::caretOffset()
{
    // With a selection this is its start; without one it is the caret.
    const auto selection = nativeSelection();
    const auto value = text();
    if (!selection || !value)
        return std::nullopt;
    return toUtf16(*value, selection->first);
}

std::optional<TextSpan> AtspiElement::selection()
{
    const auto selection = nativeSelection();
    const auto value = text();
    if (!selection || !value)
        return std::nullopt;
    const std::int64_t start = toUtf16(*value, selection->first);
    // E.g. native (1, 3) over one 4-byte character then "ab" gives start 2 and length 4 − 2 = 2.
    return TextSpan{start, toUtf16(*value, selection->second) - start};
}

std::optional<std::string> AtspiElement::selectedText()
{
    const auto selection = nativeSelection();
    AtspiText* text = atspi_accessible_get_text_iface(object_);
    if (!selection || !text) {
        if (text)
            g_object_unref(text);
        return std::nullopt;
    }
    ErrorSink error;
    // Native offsets go to the library as they are; with only a caret both ends are equal and an
    // empty range is asked for.
    std::optional<std::string> out = taken(
        atspi_text_get_text(text, static_cast<gint>(selection->first), static_cast<gint>(selection->second), &error));
    g_object_unref(text);
    return error.failed() ? std::nullopt : out;
}

std::optional<ScreenRect> AtspiElement::bounds(TextSpan span)
{
    const auto value = text();
    AtspiText* text = atspi_accessible_get_text_iface(object_);
    if (!value || !text) {
        if (text)
            g_object_unref(text);
        return std::nullopt;
    }
    const auto start = static_cast<gint>(toNative(*value, span.start));
    // An offset past the end converts to the total code point count, so both ends can become
    // equal.
    const auto end = static_cast<gint>(toNative(*value, span.start + span.length));
    // Past the end of the text, or an empty range: nothing to measure.
    if (end <= start) {
        g_object_unref(text);
        return std::nullopt;
    }
    ErrorSink error;
    // One character is measured with the character extents call; longer ranges get the range's
    // bounding box.
    std::optional<ScreenRect> out = end == start + 1
        ? rect(atspi_text_get_character_extents(text, start, ATSPI_COORD_TYPE_SCREEN, &error))
        : rect(atspi_text_get_range_extents(text, start, end, ATSPI_COORD_TYPE_SCREEN, &error));
    g_object_unref(text);
    return error.failed() ? std::nullopt : out;
}

// Returns whether the field now reads `expected`; only then is the caret placed, and that call's
// outcome is not checked.
bool AtspiElement::verifyAndPlaceCaret(const std::string& expected, std::int64_t caretUtf16)
{
    if (text() != expected)
        return false;
    if (AtspiText* text = atspi_accessible_get_text_iface(object_)) {
        ErrorSink error;
        atspi_text_set_caret_offset(text, static_cast<gint>(toNative(expected, caretUtf16)), &error);
        g_object_unref(text);
    }
    return true;
}

bool AtspiElement::insertAtCaret(const std::string& inserted)
{
    const std::optional<std::string> before = text();
    const auto selection = nativeSelection();
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(object_);
    if (!before || !selection || !editable) {
        if (editable)
            g_object_unref(editable);
        return false;
    }
    // The expected result, spliced in UTF-8.
    auto byteAt = [&](std::int64_t native) {
        // The native offset is counted in UTF-16 units for Qt and in code points otherwise; the
        // walk's last call runs at the end, so an offset past the end maps to size(). E.g. "aé" is
        // 3 bytes, and native 2 → byte 3.
        std::size_t out = before->size();
        const bool qt = isQt();
        walk(*before, [&](std::size_t byte, std::int64_t units, std::int64_t points) {
            out = byte;
            return (qt ? units : points) >= native;
        });
        return out;
    };
    const std::size_t from = byteAt(selection->first);
    const std::size_t to = byteAt(selection->second);
    const std::string expected = before->substr(0, from) + inserted + before->substr(to);
    // The caret lands right after the inserted text: the selection start in UTF-16 units plus the
    // inserted text's UTF-16 length.
    const std::int64_t caret = toUtf16(*before, selection->first) + utf16Length(inserted);

    // The length argument is in UTF-16 units for Qt and in bytes for GTK;
    // a wrong guess is caught by reading the field back.
    ErrorSink error;
    // Only a non-empty selection is deleted, by start and end offsets; the text then goes in at
    // the selection start.
    if (selection->second > selection->first)
        atspi_editable_text_delete_text(
            editable, static_cast<gint>(selection->first), static_cast<gint>(selection->second), &error);
    const gint length = static_cast<gint>(isQt() ? utf16Length(inserted) : static_cast<std::int64_t>(inserted.size()));
    ErrorSink insertError;
    atspi_editable_text_insert_text(
        editable, static_cast<gint>(selection->first), inserted.c_str(), length, &insertError);
    // Errors from delete and insert are not checked, and the read-back decides instead; on a
    // mismatch the whole contents are set to the expected text and read back once more.
    bool ok = verifyAndPlaceCaret(expected, caret);
    if (!ok) {
        ErrorSink setError;
        atspi_editable_text_set_text_contents(editable, expected.c_str(), &setError);
        ok = verifyAndPlaceCaret(expected, caret);
    }
    g_object_unref(editable);
    return ok;
}

} // namespace orvane
