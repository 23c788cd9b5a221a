// The layout of both windows as data: every control with its kind, place and size in twips,
// caption and look, and the menu bar, for every front end to build its widgets from.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace wegnetz::layout {

// 1440 twips to the inch; at 96 DPI one pixel is 15 twips.
inline constexpr int kTwipsPerPixel = 15;

enum class Kind : std::uint8_t {
    Button,
    Label,
    TextBox,           // one line
    MultiLineTextBox,  // with a vertical scroll bar
    ListBox,           // one selection at a time, not sorted
    DirectoryList,
    DriveList,
    FileList,
    Panel,       // a container; its children name it as their parent
    Line,        // only draws, from one end to the other
    Image,       // a picture in the window
    PictureBox,  // a picture in a box of its own
};

// A colour given by the layout; not given means the platform's own.
struct Colour {
    int red = -1, green = -1, blue = -1;
    constexpr bool given() const { return red >= 0; }
    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour kLightGrey{192, 192, 192};

// Whether a control of that kind takes the keyboard focus (and so a place in the tab order);
// labels and panels hold a tab index but are passed over.
constexpr bool takesFocus(Kind kind) {
    switch (kind) {
        case Kind::Button:
        case Kind::TextBox:
        case Kind::MultiLineTextBox:
        case Kind::ListBox:
        case Kind::DirectoryList:
        case Kind::DriveList:
        case Kind::FileList:
            return true;
        case Kind::Label:
        case Kind::Panel:
        case Kind::Line:
        case Kind::Image:
        case Kind::PictureBox:
            break;
    }
    return false;
}

// A font given by the layout; no face means the platform's dialog font. The face "MS Sans
// Serif" is that dialog font at another size.
struct Font {
    const char* face = nullptr;
    double points = 0;
    bool bold = false;
    bool underline = false;
    constexpr bool given() const { return face != nullptr; }
};

inline constexpr const char* kDialogFontFace = "MS Sans Serif";

enum class Align : std::uint8_t {
    Left,     // left, a single line in the middle of the control's height
    TopLeft,  // from the top-left corner down, as a title or a text that wraps
    Centre,   // centred both ways
};

// The pictures and pointers are the window's resources; each front end draws or loads them.
enum class Picture : std::uint8_t {
    None,
    WindowIcon,
    DialogIcon,
    Save,
    Exit,
    Warning,
    Illustration
};
enum class Pointer : std::uint8_t { Default, SaveHand, ExitHand };

// The two ends of a line, in twips, from the top-left corner of its parent.
struct LineEnds {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One control. The rows of a window are in the order of creation: where controls overlap, an
// earlier one lies above a later one. Places are in twips from the top-left corner of the
// parent: the window's client area, or the panel that `parent` names.
struct Control {
    const char* name;
    Kind kind;
    const char* parent = nullptr;  // a panel's name; nullptr: the client area
    int left = 0, top = 0, width = 0, height = 0;
    LineEnds line{};           // lines only; their place is the ends' bounding box
    const char* caption = "";  // a panel's caption is not drawn
    const char* tooltip = "";  // "": none
    bool visibleAtStart = true;
    // The place in the keyboard focus order, shared by all controls of the window; labels
    // and panels hold a place but never take the focus. -1: none (images, lines) or none
    // given, where the order of the rows decides.
    int tabIndex = -1;
    bool bordered = false;     // the platform's single sunken border
    bool transparent = false;  // a label's background; labels are opaque unless it says so
    bool wraps = false;        // a label's text wraps within it (a button's caption always may)
    // The text is a path (a label's, or each row of a list): where it is too long it gives way
    // in the middle, "P:\Projekte\…\Teile", so that its drive and its last folders, which
    // tell paths apart, both stay. Any other one-line text that is too long ends in "…".
    bool path = false;
    Align align = Align::Left;
    Colour background{};
    Colour foreground{};
    Font font{};
    Picture picture = Picture::None;
    bool stretched = false;  // the picture is drawn at the control's size
    Pointer pointer = Pointer::Default;
    bool clicks = false;  // a label or image whose Click the window handles
};

// The menu bar: each menu is element 0 of the indexed array `name`; its items are the
// elements of the array `items` by index, whose one Click handler receives the index. A menu
// with no items acts at once when it is chosen in the bar.
struct Menu {
    const char* name;
    const char* caption;
    const char* items = nullptr;
    std::span<const char* const> itemCaptions{};
};

struct Window {
    const char* name;
    const char* caption;
    int clientWidth, clientHeight;
    // Where the client area's top-left corner opens on the screen; -1: where the window
    // system places new windows.
    int screenLeft = -1, screenTop = -1;
    Colour background{};  // not given: the platform's window background
    Picture icon = Picture::None;
    std::span<const Control> controls{};
    std::span<const Menu> menus{};

    // The control of that name, nullptr when there is none.
    const Control* find(std::string_view controlName) const;
};

// The main window.
extern const Window kForm1;
// The info dialog.
extern const Window kForm2;

// Where a line's ends lie, as a place: the bounding box of the two ends.
constexpr Control lineControl(const char* name, const char* parent, LineEnds ends) {
    Control c{.name = name, .kind = Kind::Line, .parent = parent};
    c.line = ends;
    c.left = ends.x1 < ends.x2 ? ends.x1 : ends.x2;
    c.top = ends.y1 < ends.y2 ? ends.y1 : ends.y2;
    c.width = (ends.x1 < ends.x2 ? ends.x2 - ends.x1 : ends.x1 - ends.x2);
    c.height = (ends.y1 < ends.y2 ? ends.y2 - ends.y1 : ends.y1 - ends.y2);
    return c;
}

}  // namespace wegnetz::layout
