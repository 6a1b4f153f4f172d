/*
 * Describes the payloads of the serialized classes as constant tables and finds a class's table or
 * name by its id. Small helpers build the field entries, arrays of entries list a payload's fields
 * in order, and a ClassLayout ties such an array to a class id, a class name and a few flags. An
 * entry can point at another layout, so larger payloads are put together from smaller ones, or it
 * can hand its bytes to a decoder function. The lookups at the end search one array of pointers to
 * the layouts, and a layout has to be in that array to be found by id.
 */
#include "tools/inspect/ClassLayouts.h"

#include "tools/inspect/CustomDecoders.h"

namespace {

// The other helpers all build on this one. It sets only the name and the kind; the remaining
// members of FieldSpec keep their defaults until a helper such as Bytes or Nested fills in the one
// its kind needs.
constexpr FieldSpec Scalar(const char* name, FieldKind kind) { return {name, kind}; }
constexpr FieldSpec U8(const char* name) { return Scalar(name, FieldKind::U8); }
constexpr FieldSpec Anchor(const char* name) { return Scalar(name, FieldKind::Anchor); }
constexpr FieldSpec U16(const char* name) { return Scalar(name, FieldKind::U16); }
constexpr FieldSpec U32(const char* name) { return Scalar(name, FieldKind::U32); }
constexpr FieldSpec I32(const char* name) { return Scalar(name, FieldKind::I32); }
constexpr FieldSpec F32(const char* name) { return Scalar(name, FieldKind::F32); }
constexpr FieldSpec Whole16(const char* name) { return Scalar(name, FieldKind::Whole16); }
constexpr FieldSpec Text(const char* name) { return Scalar(name, FieldKind::Text); }
// The default name serves payloads with a single version. GUI tables pass "marker", and widget
// subclasses pass a longer name such as "form marker", because their payload holds two of these
// fields and the names tell them apart.
constexpr FieldSpec Version(const char* name = "version")
{
    return Scalar(name, FieldKind::Version);
}

// The count is part of the table, not read from the payload, so this suits only runs of a fixed
// length, such as the 3 bytes after the font type's variant.
constexpr FieldSpec Bytes(const char* name, std::uint32_t count)
{
    FieldSpec field = Scalar(name, FieldKind::Bytes);
    field.count = count;
    return field;
}

// The entry keeps the address of the layout, not a copy, so the argument must be an object that
// lives as long as the table. The layouts of this file have static storage, which also makes their
// address a constant that a constexpr table can hold before the layout itself is defined.
constexpr FieldSpec Nested(const char* name, FieldKind kind, const ClassLayout& layout)
{
    FieldSpec field = Scalar(name, kind);
    field.layout = &layout;
    return field;
}

constexpr FieldSpec Object(const char* name, const ClassLayout& layout)
{
    return Nested(name, FieldKind::Object, layout);
}

// Differs from Object only in the kind it records. The two are not interchangeable in a table,
// since the kind is all that tells a reader of the table which form the nested object takes.
constexpr FieldSpec Present(const char* name, const ClassLayout& layout)
{
    return Nested(name, FieldKind::PresentObject, layout);
}

// The layout describes one element. The entry's count member is left at its default, so the table
// itself does not say how many elements there are.
constexpr FieldSpec Counted(const char* name, const ClassLayout& layout)
{
    return Nested(name, FieldKind::CountedObjects, layout);
}

// Starts from a Counted entry and changes only the flag, so the kind stays CountedObjects and code
// that switches on the kind has to look at loadsReversed as well. The variants of a glyph are the
// one list declared this way.
constexpr FieldSpec CountedReversed(const char* name, const ClassLayout& layout)
{
    FieldSpec field = Counted(name, layout);
    field.loadsReversed = true;
    return field;
}

// Places another table's fields inline. Unlike Nested it sets no layout, so the part has no class
// id or class name of its own. The widget subclasses use it to begin with the whole of
// WidgetFields without repeating the list.
constexpr FieldSpec Group(const char* name, FieldTable fields)
{
    FieldSpec field = Scalar(name, FieldKind::Group);
    field.group = fields;
    return field;
}

// For contents that a fixed list of fields cannot describe, such as collection entries or image
// data. The entry then carries only a name and the function that decodes that part.
constexpr FieldSpec Custom(const char* name, CustomDecoder decoder)
{
    FieldSpec field = Scalar(name, FieldKind::Custom);
    field.custom = decoder;
    return field;
}

// The layouts that other tables name, defined below.
extern const ClassLayout StringLayout;
// The field tables come before all the layout definitions, so a layout that a table names must be
// declared in this list. The extern is needed: a plain const object would be a definition here and
// would lack its initializer. The unnamed namespace still keeps these names local to the file.
extern const ClassLayout Vector2DLayout;
extern const ClassLayout ColorLayout;
extern const ClassLayout RectLayout;
extern const ClassLayout CollectionLayout;
extern const ClassLayout ImageLayout;
extern const ClassLayout SurfaceLayout;
extern const ClassLayout FontTypeLayout;
extern const ClassLayout TextFormatLayout;
extern const ClassLayout BitmapGlyphLayout;
extern const ClassLayout GlyphLayout;

// Value types, rectangles and circles.
constexpr FieldSpec Vector2DFields[] = {F32("x"), F32("y"), Anchor("anchor")};
constexpr FieldSpec Vector3DFields[] = {F32("x"), F32("y"), F32("z")};
constexpr FieldSpec Vector4DFields[] = {F32("x"), F32("y"), F32("z"), F32("w")};
constexpr FieldSpec ColorFields[] = {F32("red"), F32("green"), F32("blue"), F32("alpha")};
constexpr FieldSpec SizeFields[] = {I32("width"), I32("height")};
constexpr FieldSpec ComplexFields[] = {F32("real"), F32("imaginary")};
// Both corners come first and their anchors after them: x1, y1, x2, y2, anchor1, anchor2. A
// rectangle therefore cannot be described as two Vector2D objects, which would put an anchor after
// each pair. The hotspot is such an object and brings a third anchor.
constexpr FieldSpec RectFields[] = {F32("x1"),
                                    F32("y1"),
                                    F32("x2"),
                                    F32("y2"),
                                    Anchor("anchor1"),
                                    Anchor("anchor2"),
                                    Object("hotspot", Vector2DLayout)};
// The centre is a whole Vector2D, so its anchor stands between its y and the radius.
constexpr FieldSpec CircleFields[] = {Object("centre", Vector2DLayout), F32("radius")};

// Strings, containers and resources.
constexpr FieldSpec StringFields[] = {Text("text")};
constexpr FieldSpec ResourceFields[] = {Text("name")};
constexpr FieldSpec CollectionFields[] = {Custom("entries", DecodeCollectionEntries)};
constexpr FieldSpec ArrayFields[] = {Custom("contents", DecodeArrayBytes)};

// Images and surfaces.
constexpr FieldSpec ImageFields[] = {Version(), Custom("header", DecodeImagePayload)};
// The channel list goes through a decoder, and the fields after it can be located only once that
// decoder has consumed exactly its own part.
constexpr FieldSpec SurfaceFields[] = {Version(), Custom("channels", DecodeChannelList),
                                       Present("colour", ColorLayout), U32("wordA"), U32("wordB")};

// Fonts. The font type's variant takes four bytes: the tag, two bytes that
// the style bytes after the size overwrite, and one that is ignored.
constexpr FieldSpec FontTypeFields[] = {Version(),     Object("face", StringLayout),
                                        U8("variant"), Bytes("variant padding", 3),
                                        F32("size"),   U8("style1"),
                                        U8("style2")};
// Each edge is a float followed directly by its anchor: left and leftAnchor, right and
// rightAnchor, auxEdge and auxEdgeAnchor. These anchors are declared as plain U8 fields, not with
// the Anchor kind that vectors and rectangles use.
constexpr FieldSpec TextFormatFields[] = {
    Version(),           U8("align"),      U8("ellipsis"), U8("auxByte"),     F32("lineOffset"),
    F32("left"),         U8("leftAnchor"), F32("right"),   U8("rightAnchor"), F32("auxEdge"),
    U8("auxEdgeAnchor"), U8("auxFlag"),    F32("auxA"),    F32("auxB"),       F32("auxC")};
// The rectangle is spelled out as four Whole16 fields with dotted names because RectLayout does
// not fit here: that one has float corners, anchors and a hotspot.
constexpr FieldSpec BitmapGlyphFields[] = {Version(),
                                           U16("size"),
                                           U8("variant"),
                                           U8("style"),
                                           I32("page"),
                                           Whole16("rect.left"),
                                           Whole16("rect.top"),
                                           Whole16("rect.right"),
                                           Whole16("rect.bottom"),
                                           Whole16("advance.x"),
                                           Whole16("advance.y"),
                                           Whole16("origin.x"),
                                           Whole16("origin.y")};
// The character code follows the variants, so a reader has to get through the whole list before it
// reaches the code.
constexpr FieldSpec GlyphFields[] = {Version(), CountedReversed("variants", BitmapGlyphLayout),
                                     I32("code")};
// The name comes before the version here, whereas the glyphs and surfaces nested in a font begin
// with their version.
constexpr FieldSpec FontFields[] = {Text("name"), Version(), Counted("glyphs", GlyphLayout),
                                    Counted("pages", SurfaceLayout)};

// GUI layers. Every GUI payload begins with the marker 100.
constexpr FieldSpec LayerRectFields[] = {Version("marker"),
                                         Object("rect", RectLayout),
                                         Object("fillColor", ColorLayout),
                                         U32("fillSource"),
                                         Object("borderColor", ColorLayout),
                                         U32("borderSource"),
                                         U8("fillFlag"),
                                         U32("extra1"),
                                         U8("extra2")};
// The "extra" names are local to each table: extra1 is a byte here but a 32-bit word in
// LayerRectFields, and extra2 is the other way round. Do not carry a type over from one table to
// another by name.
constexpr FieldSpec LayerLineFields[] = {Version("marker"),
                                         Object("start", Vector2DLayout),
                                         Object("end", Vector2DLayout),
                                         Object("color", ColorLayout),
                                         U32("colorSource"),
                                         U8("extra1"),
                                         U32("extra2"),
                                         U32("extra3")};
// Three colours, each followed by its own source word: textColor with textSource, color2 with
// source2, and color3 with source3, which closes the payload well apart from the other two. The
// font type and format stand side by side, as they do in TextBoxFields.
constexpr FieldSpec LayerTextFields[] = {Version("marker"),
                                         Object("text", StringLayout),
                                         Object("fontType", FontTypeLayout),
                                         Object("format", TextFormatLayout),
                                         Object("textColor", ColorLayout),
                                         U32("textSource"),
                                         Object("color2", ColorLayout),
                                         U32("source2"),
                                         U8("extra1"),
                                         Object("origin", Vector2DLayout),
                                         Object("rect", RectLayout),
                                         U8("blockAnchor"),
                                         U8("wrapX"),
                                         U8("wrapY"),
                                         U8("useCaption"),
                                         U32("extra2"),
                                         U8("multiLine"),
                                         U8("showCaret"),
                                         U8("password"),
                                         Object("color3", ColorLayout),
                                         U32("source3")};
// mirrorY is listed before mirrorX, the reverse of wrapX and wrapY in the text layer. Both are
// single bytes, so swapping them would still parse but would show each value under the wrong name.
constexpr FieldSpec LayerImageFields[] = {Version("marker"),
                                          Object("position", Vector2DLayout),
                                          Object("source", RectLayout),
                                          U32("imageIndex"),
                                          Object("imageName", StringLayout),
                                          Object("extra1", Vector2DLayout),
                                          F32("angle"),
                                          F32("opacity"),
                                          U8("mirrorY"),
                                          U8("mirrorX"),
                                          Object("hotspot", Vector2DLayout),
                                          U8("extra2"),
                                          Object("color", ColorLayout),
                                          U32("colorSource"),
                                          U8("extra3")};
// Begins with a rectangle where the image layer has a position, then matches it from source to
// opacity. After that the two part: a vector, extra2, comes before the mirror flags here, while
// the image layer goes straight on to the flags.
constexpr FieldSpec LayerBrushFields[] = {Version("marker"),
                                          Object("rect", RectLayout),
                                          Object("source", RectLayout),
                                          U32("imageIndex"),
                                          Object("imageName", StringLayout),
                                          Object("extra1", Vector2DLayout),
                                          F32("angle"),
                                          F32("opacity"),
                                          Object("extra2", Vector2DLayout),
                                          U8("mirrorY"),
                                          U8("mirrorX"),
                                          U8("fillModeX"),
                                          U8("fillModeY"),
                                          Object("extra3", Vector2DLayout),
                                          U8("extra4"),
                                          Object("color", ColorLayout),
                                          U32("colorSource"),
                                          U8("extra5")};
constexpr FieldSpec LayerZoneFields[] = {Version("marker"), Object("rect", RectLayout),
                                         U8("action"), U8("cursor")};

// Decals and widgets. A widget subclass appends its own part, with a marker
// of its own, after the widget payload; a widget marker other than 100
// ends only the widget part.
constexpr FieldSpec DecalFields[] = {Version("marker"), Present("layers", CollectionLayout),
                                     Present("selectedLayers", CollectionLayout),
                                     Object("margins", RectLayout)};
// The decals go through their own decoder, while extraObjects and children are ordinary
// collections. Children come last, so a widget's own fields are all read before those of the
// widgets nested in it, and whatever a subclass adds follows the complete children collection.
constexpr FieldSpec WidgetFields[] = {Version("marker"),
                                      Custom("decals", DecodeDecalList),
                                      Object("name", StringLayout),
                                      U32("id"),
                                      U16("type"),
                                      U16("part"),
                                      Object("rect", RectLayout),
                                      Object("clientRect", RectLayout),
                                      Object("limits", RectLayout),
                                      Object("color1", ColorLayout),
                                      U32("source1"),
                                      Object("childColor", ColorLayout),
                                      U32("childSource"),
                                      Object("caption", StringLayout),
                                      U8("flag1"),
                                      U8("visible"),
                                      U8("flag2"),
                                      U8("selected"),
                                      U8("movable"),
                                      I32("pageIndex"),
                                      F32("minWidth"),
                                      F32("minHeight"),
                                      F32("opacity"),
                                      U8("resizable"),
                                      U8("raiseOnClick"),
                                      U8("focusable"),
                                      U16("activeMode"),
                                      Object("contentRect", RectLayout),
                                      Object("extraObjects", CollectionLayout),
                                      Object("children", CollectionLayout)};
// The payload runs through all of WidgetFields, from the widget's marker to its children, then the
// form's marker and one state byte.
constexpr FieldSpec FormFields[] = {Group("widget", WidgetFields), Version("form marker"),
                                    U8("formState")};
// The marker is all that a scroll bar adds to the widget part.
constexpr FieldSpec ScrollBarFields[] = {Group("widget", WidgetFields),
                                         Version("scroll bar marker")};
constexpr FieldSpec TextBoxFields[] = {Group("widget", WidgetFields),
                                       Version("text box marker"),
                                       Object("fontType", FontTypeLayout),
                                       Object("format", TextFormatLayout),
                                       U8("syncScrollBars"),
                                       U8("extra1"),
                                       U8("extra2")};

// Names for the trailing bool arguments of ClassLayout, so that the definitions below can be read.
// The arguments are positional and all bool, so the compiler does not notice two names in the
// wrong order: Registered or Unregistered, then OneLine or Tree, then ReadsItsId or ReadsNothing,
// then ReadsOn.
constexpr bool Registered = true;
constexpr bool Unregistered = false;
// Layouts marked OneLine contain only plain fields and Object entries whose own layouts are
// OneLine too, as a circle contains a Vector2D. Those with counted, custom, present or group
// fields are marked Tree. Keep to this when adding a layout.
constexpr bool OneLine = true;
constexpr bool Tree = false;
constexpr bool ReadsNothing = false;
// Layouts that leave this argument out take the default of ClassLayout. The GUI layouts spell it
// out because ReadsOn comes after it and can be reached only by giving the arguments before it.
constexpr bool ReadsItsId = true;
constexpr bool ReadsOn = true;

const ClassLayout ColorLayout{ClassIds::Color, "C_Color", ColorFields, Registered, OneLine};
const ClassLayout FontTypeLayout{ClassIds::FontType, "C_FontType", FontTypeFields, Registered,
                                 OneLine};
// Has the same class id as FontTypeLayout, so it is left unregistered: a lookup of
// ClassIds::FontType must give the font type. Payloads reach this layout through the "format"
// fields, which point at it directly. Registering it would leave two candidates for one id, with
// the order of the Layouts array deciding between them.
const ClassLayout TextFormatLayout{ClassIds::FontType, "C_TextFormat", TextFormatFields,
                                   Unregistered, OneLine};
const ClassLayout BitmapGlyphLayout{ClassIds::BitmapGlyph, "C_BitmapGlyph", BitmapGlyphFields,
                                    Registered, OneLine};
const ClassLayout GlyphLayout{ClassIds::Glyph, "C_Glyph", GlyphFields, Registered, Tree};
const ClassLayout FontLayout{ClassIds::Font, "C_Font", FontFields, Registered, Tree};
const ClassLayout ImageLayout{ClassIds::Image, "C_Image", ImageFields, Registered, Tree};
const ClassLayout CircleLayout{ClassIds::Circle, "C_Circle", CircleFields, Registered, OneLine};
const ClassLayout RectLayout{ClassIds::Rect, "C_Rect", RectFields, Registered, OneLine};
const ClassLayout StringLayout{ClassIds::String, "C_String", StringFields, Registered, OneLine};
const ClassLayout SurfaceLayout{ClassIds::Surface, "C_Surface", SurfaceFields, Registered, Tree};
const ClassLayout ComplexLayout{ClassIds::Complex, "C_Complex", ComplexFields, Registered, OneLine};
const ClassLayout Vector2DLayout{ClassIds::Vector2D, "C_Vector2D", Vector2DFields, Registered,
                                 OneLine};
const ClassLayout Vector3DLayout{ClassIds::Vector3D, "C_Vector3D", Vector3DFields, Registered,
                                 OneLine};
const ClassLayout Vector4DLayout{ClassIds::Vector4D, "C_Vector4D", Vector4DFields, Registered,
                                 OneLine};
// C_Object and C_Pointer keep the root Load, which reads nothing.
const ClassLayout ObjectLayout{ClassIds::Object, "C_Object", {}, Registered, OneLine, ReadsNothing};
const ClassLayout CollectionLayout{ClassIds::Collection, "C_Collection", CollectionFields,
                                   Registered, Tree};
const ClassLayout ArrayLayout{ClassIds::Array, "C_Array", ArrayFields, Registered, Tree};
const ClassLayout ResourceLayout{ClassIds::Resource, "C_Resource", ResourceFields, Registered,
                                 OneLine};
// A thread reads its class id and nothing more.
const ClassLayout ThreadLayout{ClassIds::Thread, "C_Thread", {}, Registered, OneLine};
// The empty field table alone does not say that nothing is read: the thread's table is empty as
// well, yet a thread reads its class id. ReadsNothing makes the difference.
const ClassLayout PointerLayout{ClassIds::Pointer, "C_Pointer", {},
                                Registered,        OneLine,     ReadsNothing};
const ClassLayout SizeLayout{ClassIds::Size, "C_Size", SizeFields, Registered, OneLine};
// The GUI classes: once their class id is checked, their loaders read on
// past any field or nested object that fails.
const ClassLayout LayerRectLayout{
    ClassIds::LayerRect, "C_Layer_Rect", LayerRectFields, Registered, Tree, ReadsItsId, ReadsOn};
const ClassLayout LayerLineLayout{
    ClassIds::LayerLine, "C_Layer_Line", LayerLineFields, Registered, Tree, ReadsItsId, ReadsOn};
const ClassLayout LayerTextLayout{
    ClassIds::LayerText, "C_Layer_Text", LayerTextFields, Registered, Tree, ReadsItsId, ReadsOn};
const ClassLayout LayerImageLayout{
    ClassIds::LayerImage, "C_Layer_Image", LayerImageFields, Registered, Tree, ReadsItsId, ReadsOn};
const ClassLayout LayerBrushLayout{
    ClassIds::LayerBrush, "C_Layer_Brush", LayerBrushFields, Registered, Tree, ReadsItsId, ReadsOn};
const ClassLayout LayerZoneLayout{
    ClassIds::LayerZone, "C_Layer_Zone", LayerZoneFields, Registered, Tree, ReadsItsId, ReadsOn};
const ClassLayout DecalLayout{ClassIds::Decal, "C_Decal", DecalFields, Registered, Tree,
                              ReadsItsId,      ReadsOn};
const ClassLayout WidgetLayout{ClassIds::Widget, "C_Widget", WidgetFields, Registered, Tree,
                               ReadsItsId,       ReadsOn};
// FormFields already includes the widget's fields, so this layout covers the whole payload of a
// form and WidgetLayout is not applied in addition. The same holds for the scroll bar and the text
// box.
const ClassLayout FormLayout{ClassIds::Form, "C_Form",   FormFields, Registered,
                             Tree,           ReadsItsId, ReadsOn};
const ClassLayout ScrollBarLayout{
    ClassIds::ScrollBar, "C_ScrollBar", ScrollBarFields, Registered, Tree, ReadsItsId, ReadsOn};
const ClassLayout TextBoxLayout{ClassIds::TextBox, "C_TextBox", TextBoxFields, Registered, Tree,
                                ReadsItsId,        ReadsOn};

// A new layout must be added here as well as defined. Without that, tables that point at it still
// work, but RegisteredLayout and AllLayouts do not see it, and nothing fails to compile. The array
// holds addresses only, so the order of the definitions above does not matter to it.
constexpr const ClassLayout* Layouts[] = {
    &ColorLayout,      &FontTypeLayout,   &TextFormatLayout, &BitmapGlyphLayout, &GlyphLayout,
    &FontLayout,       &ImageLayout,      &CircleLayout,     &RectLayout,        &StringLayout,
    &SurfaceLayout,    &ComplexLayout,    &Vector2DLayout,   &Vector3DLayout,    &Vector4DLayout,
    &ObjectLayout,     &CollectionLayout, &ArrayLayout,      &ResourceLayout,    &ThreadLayout,
    &PointerLayout,    &SizeLayout,       &LayerRectLayout,  &LayerLineLayout,   &LayerTextLayout,
    &LayerImageLayout, &LayerBrushLayout, &LayerZoneLayout,  &DecalLayout,       &WidgetLayout,
    &FormLayout,       &ScrollBarLayout,  &TextBoxLayout};

} // namespace

// Searches the array from the front and returns the first registered layout with this id, or null
// when there is none. Registered layouts therefore need distinct ids, or the later one could not
// be found. For ClassIds::FontType the result is FontTypeLayout; TextFormatLayout matches the id
// but fails the registered test.
const ClassLayout* RegisteredLayout(ClassId id)
{
    for (const ClassLayout* layout : Layouts)
        if (layout->id == id && layout->registered)
            return layout;
    return nullptr;
}

// Includes the unregistered text format, so two of the layouts listed share an id; a caller that
// wants one layout for each id has to check the registered flag. The span refers to a static array
// and stays valid for the whole run.
std::span<const ClassLayout* const> AllLayouts() { return Layouts; }

// Takes the name from the registered layout where there is one, so ClassIds::FontType gives
// "C_FontType" and not "C_TextFormat".
const char* ClassNameOf(ClassId id)
{
    if (const ClassLayout* layout = RegisteredLayout(id))
        return layout->className;
    // The desktop has a name but no layout in this file, so a name returned from here does not
    // mean that RegisteredLayout finds something for the same id.
    if (id == ClassIds::Desktop)
        return "C_Desktop";
    // An id that is not known gives null and not an empty string, so callers must check before
    // they print the result.
    return nullptr;
}
