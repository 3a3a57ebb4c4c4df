/*
 * Lays out and draws scrolling credit rolls. A CreditsPane holds a fixed array of rows (text,
 * image or name list) added in order. Its Draw walks them from a starting y, spaces each row by
 * its kind and by the row after it, and records the total height. RollScreen pairs a pane with a
 * scroller and an arms layer: its screens feed the pane's height to the scroller in Update, then
 * call DrawRoll, which returns the y under the pane for the closing scene. Credits and Backers
 * build their panes in the constructor, own the name lists the rows point to, and animate a small
 * scene after the roll.
 */
#include "menu/screens/Credits.h"

#include <cstring>

#include "common/Input.h"
#include "common/Localization.h"
#include "common/SharedRender.h"
#include "common/Social.h"
#include "common/SpriteSheet.h"
#include "brisvel/kernel/Kernel.h"
#include "brisvel/text/TextRenderer.h"
#include "menu/Menu.h"
#include "menu/MenuSound.h"

namespace Menu {
namespace Elements {

namespace {
struct Style {
    bool bold;
    float size;
    int space;
};
// For each text type: bold or book font, the font size, and the gap in pixels added above the row.
const Style kTextStyles[kTextTypeCount] = {{true, 88, 408}, {false, 72, 108}, {true, 72, 35},
                                           {true, 72, 55},  {false, 72, 35},  {false, 48, 35},
                                           {true, 45, 35},  {false, 72, 40},  {false, 60, 33}};
// Font size and gap above each name, for large, medium and small name lists.
const float kNameFont[kNameSizeCount] = {60.0f, 48.0f, 35.0f};
const int kNameSpacing[kNameSizeCount] = {45, 35, 20};
}  // namespace

void CreditsPane::Add(const Row& row) {
    // The pane is a fixed array, so rows past kMaxRows are logged and ignored.
    if (rowCount >= kMaxRows) {
        brisvel::Kernel_Log("CreditsPane: row past the %d-row pane dropped", int(kMaxRows));
        return;
    }
    rows[rowCount++] = row;
}

void CreditsPane::AddText(TextType type, const char* text) {
    // An out-of-range type falls back to plain, which keeps the kTextStyles lookups in Draw in
    // range; AddNameList does the same with large.
    if (type < 0 || type >= kTextTypeCount) type = kTextPlain;
    Add({kRowText, type, text, nullptr, kNameLarge});
}

void CreditsPane::AddImage(const char* frame) { Add({kRowImage, kTextPlain, frame, nullptr, kNameLarge}); }

void CreditsPane::AddNameList(const Common::Names::List* list, NameSize size) {
    if (size < 0 || size >= kNameSizeCount) size = kNameLarge;
    Add({kRowNames, kTextPlain, nullptr, list, size});
}

void CreditsPane::Draw(SpriteSheet* sheet, int y0) {
    // One renderer per font and size in use.
    brisvel::TextRenderer bold88(GetBoldFont(), 88.0f), book72(GetFont(), 72.0f), bold72(GetBoldFont(), 72.0f),
        book48(GetFont(), 48.0f), bold45(GetBoldFont(), 45.0f), book60(GetFont(), 60.0f), book35(GetFont(), 35.0f);
    brisvel::TextRenderer* all[] = {&bold88, &book72, &bold72, &book48, &bold45, &book60, &book35};
    for (brisvel::TextRenderer* r : all) r->setTransform(brisvel::gIdentityMatrix);
    // Maps a text type to a renderer by its style: bold 88, 72 or else 45; book 72, 60 or else 48.
    auto textRenderer = [&](TextType type) -> brisvel::TextRenderer& {
        const Style& s = kTextStyles[type];
        if (s.bold) return s.size >= 88.0f ? bold88 : (s.size >= 72.0f ? bold72 : bold45);
        return s.size >= 72.0f ? book72 : (s.size >= 60.0f ? book60 : book48);
    };
    // Large names use 60, medium 48 and small 35, matching kNameFont.
    auto nameRenderer = [&](NameSize size) -> brisvel::TextRenderer& {
        return size == kNameLarge ? book60 : (size == kNameMedium ? book48 : book35);
    };

    float y = float(y0);
    for (int i = 0; i < rowCount; ++i) {
        const Row& row = rows[i];
        // The following row decides the gap after an image.
        const Row* next = i + 1 < rowCount ? &rows[i + 1] : nullptr;
        if (row.kind == kRowText) {
            brisvel::TextRenderer& r = textRenderer(row.type);
            // The gap comes before the text. The row is drawn only when its y lies in -99..1180, a
            // margin around the 1080-high picture, but it always advances y by its height
            // truncated to whole pixels.
            y += float(kTextStyles[row.type].space);
            const char* text = row.text ? row.text : "";
            if (y >= -99.0f && y < 1180.0f) r.drawJustified(brisvel::Vector2(960.0f, y), brisvel::kJustifyCentre, text);
            y += float(int(r.getStringSize(text).y));
        } else if (row.kind == kRowImage) {
            // An image gets 408 above it when it ends the pane or comes before another image or a
            // section title, else 108; a name list after it gets another 108.
            bool wide = !next || next->kind == kRowImage || (next->kind == kRowText && next->type == kTextSectionTitle);
            y += wide ? 408.0f : 108.0f;
            const SpriteFrame* frame = sheet && row.text ? sheet->GetSpriteFrame(row.text) : nullptr;
            float w = float(FrameWidth(frame)), h = float(FrameHeight(frame));
            DrawFrame(frame, 960.0f - w / 2.0f, y);
            y += h;
            // A closing image ends the walk, and the height then includes the image.
            if (!next) break;
            if (next->kind == kRowNames) y += 108.0f;
        } else {
            // Names go in two columns around x 960: the left column right-aligned at 920, the
            // right left-aligned at 1000. left and right hold each column's bottom, and a name
            // goes right when that column is more than a pixel shorter, else left. From y 0 with
            // spacing 35 and 40-high names: the first goes left (left 75), the second right (right
            // 75), the third left again.
            brisvel::TextRenderer& r = nameRenderer(row.size);
            float spacing = float(kNameSpacing[row.size]);
            // Height of a sample line, used for any name that measures zero high, such as an empty
            // one.
            float line = r.getStringSize("ThisIsATestString").y;
            float left = y;
            float right = float(int(y));
            int count = row.list ? row.list->Length() : 0;
            for (int n = 0; n < count; ++n) {
                // Names are cut to 48 characters, and '|' becomes a line break so that one entry
                // can span lines.
                char name[49];
                const char* source = row.list->Get(n);
                std::strncpy(name, source ? source : "", 48);
                name[48] = 0;
                for (char* c = name; *c; ++c)
                    if (*c == '|') *c = '\n';
                float h = r.getStringSize(name).y;
                if (h <= 0.0f) h = line;
                if (right < left - 1.0f) {
                    right += spacing;
                    if (right > -100.0f && right < 1180.0f)
                        r.drawJustified(brisvel::Vector2(1000.0f, right), brisvel::kJustifyLeft, name);
                    right = float(int(right + h));
                } else {
                    left += spacing;
                    if (left > -100.0f && left < 1180.0f)
                        r.drawJustified(brisvel::Vector2(920.0f, left), brisvel::kJustifyRight, name);
                    left += h;
                }
            }
            // The pane continues below the taller column.
            y = float(int(left > right ? left : right));
        }
    }
    // height is the pane's full extent from y0; the screens use it for their scroll limits.
    height = int(y) - y0;
}

}  // namespace Elements

// --- the rolls ------------------------------------------------------------------

void RollScreen::Enter() {
    scroller.Reset();
    arms.Reset();
}

int RollScreen::BackOrStay(Sound* sound) {
    // A back press on any pad returns to the game selection; otherwise the screen stays.
    if (!Common::Input::ButtonPressedOnAny(Common::Input::kButtonBack)) return kResultBaseStay;
    if (sound) sound->Play(kSfxBack);
    return kScreenSelectGame;
}

float RollScreen::DrawRoll(float fade, SpriteSheet* sheet, const brisvel::RealColor& background) {
    Common::Render::DrawRect(brisvel::Rect(0, 0, 1920, 1080), background);
    float s = scroller.GetScroll();
    arms.Draw(fade, sheet, s);
    // The pane starts at 1080 plus the scroll, just below the bottom edge at scroll 0, and the
    // returned y is its bottom. Credits scrolls to -(height+1080), where this y becomes 0 and the
    // closing scene fills the screen.
    pane.Draw(sheet, int(1080.0f + s));
    return float(pane.GetHeight()) + s + 1080.0f;
}

// --- Credits --------------------------------------------------------------------

namespace Credits {

// The lists are freed in the destructor, and name rows keep only pointers to them, so they must
// live as long as the pane is drawn.
Screen::Screen() {
    lists[0] = new Common::Names::List("Text/extra_special_thanks.names");
    lists[1] = new Common::Names::List("Text/special_thanks.names");
    lists[2] = new Common::Names::List("Text/super_backers.names");
    dog = new Elements::Animation("dog/sleepin_dog/sleeping_dog", 10, 1);
    using namespace Elements;
    CreditsPane& p = pane;
    p.AddText(kTextRole, "CREATED BY");
    p.AddText(kTextName, "Ilse Varnholm");
    p.AddText(kTextName, "Teodor Quist");
    p.AddText(kTextName, "Maren Odegaard");
    p.AddText(kTextName, "Pavo Lindqvist");
    p.AddImage("pane/velmorack");
    p.AddText(kTextRole, "PRODUCTION");
    p.AddText(kTextName, "Runa Halvorsen");
    p.AddText(kTextRole, "ENGINE");
    p.AddText(kTextName, "Teodor Quist");
    p.AddText(kTextName, "Aksel Brun");
    // Pennet.
    p.AddImage("pane/pennet");
    p.AddText(kTextSectionTitle, "PENNET");
    p.AddText(kTextRole, "DESIGN");
    p.AddText(kTextName, "Maren Odegaard");
    p.AddText(kTextRole, "PROGRAMMING");
    p.AddText(kTextName, "Pavo Lindqvist");
    p.AddText(kTextNote, "Music: Dances for a Steady Hand");
    p.AddText(kTextNoteName, "The Quorvin Quartet");
    p.AddText(kTextRole, "ANNOUNCER VOICES");
    p.AddText(kTextName, "Liv Sandberg");
    p.AddText(kTextName, "Oskar Tveit");
    // Drossifax.
    p.AddImage("pane/drx");
    // Keeps a pointer to the image row just added so that Update can switch its frame; it must be
    // read right after that AddImage.
    drxRow = p.GetLastElement();
    p.AddText(kTextSectionTitle, "DROSSIFAX");
    p.AddText(kTextRole, "DESIGN AND PROGRAMMING");
    p.AddText(kTextName, "Ilse Varnholm");
    p.AddText(kTextRole, "ART");
    p.AddText(kTextName, "Edda Myhre");
    p.AddText(kTextSource, "Additional audio from the open sound library");
    p.AddText(kTextSoundLine, "splash_big by wavecutter");
    p.AddText(kTextSoundLine, "ape_roar by junglekeys");
    p.AddText(kTextSoundLine, "crowd_cheer by stadiumtapes");
    p.AddText(kTextSoundLine, "ball_bounce by rubberfoot");
    p.AddText(kTextSoundLine, "whistle_long by refsound");
    // Tamblo.
    p.AddImage("pane/tamblo");
    p.AddText(kTextSectionTitle, "TAMBLO");
    p.AddText(kTextRole, "DESIGN AND PROGRAMMING");
    p.AddText(kTextName, "Teodor Quist");
    p.AddText(kTextRole, "ART");
    p.AddText(kTextName, "Sigrun Fjeld");
    // Skelvanti.
    p.AddImage("pane/kvt");
    p.AddText(kTextSectionTitle, "SKELVANTI");
    p.AddText(kTextRole, "DESIGN AND PROGRAMMING");
    p.AddText(kTextName, "Aksel Brun");
    p.AddText(kTextNote, "Music: Mountain Loops");
    p.AddText(kTextNote, "licensed under an open licence");
    p.AddText(kTextSource, "Additional audio");
    p.AddText(kTextSoundLine, "staff_swing by airstudio");
    p.AddText(kTextSoundLine, "goal_horn by harbourfx");
    p.AddText(kTextSoundLine, "rain_loop by greyskies");
    // Miscellaneous.
    p.AddText(kTextSectionTitle, "ALSO");
    p.AddText(kTextRole, "TESTING");
    p.AddText(kTextName, "Hedda Strand");
    p.AddText(kTextRole, "FONT");
    p.AddText(kTextName, "Quicksand");
    p.AddImage("pane/backers");
    p.AddText(kTextSectionTitle, "PRODUCERS");
    p.AddText(kTextProducer, "Runa Halvorsen");
    p.AddText(kTextProducer, "Bjarne Lid");
    p.AddText(kTextProducer, "Tove Aas");
    p.AddText(kTextSectionTitle, "SUPER BACKERS");
    p.AddNameList(lists[2], kNameMedium);
    p.AddImage("pane/thanks");
    p.AddText(kTextSectionTitle, "SPECIAL THANKS");
    p.AddNameList(lists[1], kNameMedium);
    p.AddText(kTextSectionTitle, "EXTRA SPECIAL THANKS");
    p.AddNameList(lists[0], kNameLarge);
    p.AddImage("pane/morvetta");
    p.AddImage("pane/other_logos");
}

Screen::~Screen() {
    for (Common::Names::List* list : lists) delete list;
    delete dog;
}

int Screen::Update(float dt, Sound* sound) {
    // blink wraps into [0,1) seconds, and the kept image row shows its second frame for the latter
    // half of each second.
    blink += dt;
    while (blink >= 1.0f) blink -= 1.0f;
    if (drxRow) drxRow->text = blink >= 0.5f ? "pane/drx2" : "pane/drx";
    // Every controller's light is set to the roll's colour on each update.
    Common::Input::SetLightColorAll(brisvel::Color32_Make(102, 51, 146, 255));
    Common::Input::SaturateLightColorAll();
    dog->Update(dt);
    // The limit is the pane's height plus one screen, so the roll scrolls until the pane's bottom
    // reaches the top edge.
    scroller.Update(dt, float(pane.GetHeight() + 1080));
    arms.Update(dt);
    return BackOrStay(sound);
}

void Screen::Draw(float fade, SpriteSheet* sheet) {
    float y = DrawRoll(fade, sheet, brisvel::RealColor{0.4f, 0.2f, 0.573f, 1.0f});
    // The closing scene is placed from the pane's bottom, so it scrolls in after the last row.
    Elements::DrawFrame(sheet, "dog/rug/rug", 774.0f, y + 500.0f);
    Elements::DrawFrame(dog->GetFrame(sheet), 782.0f, y + 449.0f);
    brisvel::TextRenderer fin(GetBoldFont(), 88.0f);
    fin.setTransform(brisvel::gIdentityMatrix);
    fin.drawJustified(brisvel::Vector2(960.0f, y + 814.0f), brisvel::kJustifyCentre | brisvel::kJustifyMiddle, "FIN");
}

}  // namespace Credits

// --- Backers --------------------------------------------------------------------

namespace Backers {

namespace {
// Indices into animations; kScene refers to the animated pieces by these values.
enum { kHandsLeft, kHandsCentre, kHandRight, kScratching, kDog };
}

Screen::Screen() {
    animations[kHandsLeft] = new Elements::Animation("couch_backers/hands/hands_left/hands_left", 2, 1);
    animations[kHandsCentre] = new Elements::Animation("couch_backers/hands/hand_center/hands_center", 2, 1);
    animations[kHandRight] = new Elements::Animation("couch_backers/hands/hand_right/hand_right", 2, 1);
    animations[kScratching] = new Elements::Animation("couch_backers/hands/scratching_hand/scratching_hand", 7, 1);
    animations[kDog] = new Elements::Animation("couch_backers/dog/sleeping_dog", 10, 1);
    lists[0] = new Common::Names::List("Text/main_backers1.names");
    lists[1] = new Common::Names::List("Text/main_backers2.names");
    lists[2] = new Common::Names::List("Text/main_backers3.names");
    lists[3] = new Common::Names::List("Text/super_backers.names");
    using namespace Elements;
    CreditsPane& p = pane;
    p.AddText(kTextPlain, "THANK YOU TO EVERY BACKER");
    p.AddText(kTextPlain, "WHO MADE THIS COLLECTION POSSIBLE");
    p.AddImage("pane/campaign_logo");
    p.AddText(kTextSectionTitle, "PRODUCERS");
    p.AddText(kTextProducer, "Runa Halvorsen");
    p.AddText(kTextProducer, "Bjarne Lid");
    p.AddText(kTextProducer, "Tove Aas");
    p.AddImage("pane/Backer1");
    p.AddText(kTextSectionTitle, "SUPER BACKERS");
    p.AddNameList(lists[3], kNameMedium);
    p.AddImage("pane/Backer2");
    p.AddText(kTextSectionTitle, "BACKERS");
    p.AddNameList(lists[0], kNameSmall);
    p.AddImage("pane/Backer3");
    p.AddNameList(lists[1], kNameSmall);
    p.AddImage("pane/Backer4");
    p.AddNameList(lists[2], kNameSmall);
    p.AddText(kTextSectionTitle, "PHOTOS");
    p.AddText(kTextPlain, "Edda Myhre");
    p.AddText(kTextPlain, "Sigrun Fjeld");
    p.AddText(kTextPlain, "Hedda Strand");
    p.AddText(kTextPlain, "Oskar Tveit");
    // The two blank rows add their style's gap and line height below the last names.
    p.AddText(kTextPlain, " ");
    p.AddText(kTextPlain, " ");
}

Screen::~Screen() {
    for (Common::Names::List* list : lists) delete list;
    for (Elements::Animation* a : animations) delete a;
}

int Screen::Update(float dt, Sound* sound) {
    Common::Input::SetLightColorAll(brisvel::Color32_Make(13, 133, 153, 255));
    Common::Input::SaturateLightColorAll();
    for (Elements::Animation* a : animations) a->Update(dt);
    // Fifty pixels more than the Credits limit, so at full scroll the pane's bottom, and the scene
    // drawn from it, sits at y -50.
    float limit = float(pane.GetHeight() + 1130);
    scroller.Update(dt, limit);
    // Unlocks once when the scroll equals the limit exactly; achievementGiven keeps later frames
    // spent at the end from unlocking it again.
    if (scroller.GetScroll() == -limit && !achievementGiven) {
        Common::Achievements::UnlockAchievementDefaultUser(Common::Achievements::kAchievementBackersRoll);
        achievementGiven = true;
    }
    arms.Update(dt);
    return BackOrStay(sound);
}

void Screen::Draw(float fade, SpriteSheet* sheet) {
    float y = DrawRoll(fade, sheet, brisvel::RealColor{0.051f, 0.525f, 0.6f, 1.0f});
    struct Piece {
        const char* frame;
        int animation;
        float x, dy;
    };
    // Pieces are drawn in order, so later ones cover earlier ones. A null frame means the current
    // frame of the animation at that index, and dy is measured from the pane's bottom.
    static const Piece kScene[] = {
        {"couch_backers/couch/couch_gamers", -1, 765, 421},
        {"couch_backers/decorative_elements/fish_deco", -1, 1000, 175},
        {"couch_backers/decorative_elements/move_ctrl", -1, 1254, 899},
        {"couch_backers/decorative_elements/pizza_box", -1, 1472, 654},
        {"couch_backers/decorative_elements/rug", -1, 1025, 756},
        {nullptr, kDog, 1068, 757},
        {"couch_backers/tv_set/tv_set_wires", -1, 262, 425},
        {"couch_backers/pennet_figure/gamer_pennet", -1, 1309, 360},
        {"couch_backers/heads/head1", -1, 824, 286},
        {"couch_backers/heads/head2", -1, 1016, 308},
        {"couch_backers/heads/head3", -1, 1146, 281},
        {"couch_backers/heads/head4", -1, 1373, 220},
        {nullptr, kHandsLeft, 755, 402},
        {nullptr, kHandsCentre, 1006, 470},
        {nullptr, kHandRight, 1134, 466},
        {nullptr, kScratching, 1466, 232},
    };
    for (const Piece& piece : kScene) {
        if (piece.frame)
            Elements::DrawFrame(sheet, piece.frame, piece.x, y + piece.dy);
        else
            Elements::DrawFrame(animations[piece.animation]->GetFrame(sheet), piece.x, y + piece.dy);
    }
    {
        brisvel::TextRenderer thanks(GetBoldFont(), 88.0f);
        thanks.setTransform(brisvel::gIdentityMatrix);
        thanks.drawJustified(brisvel::Vector2(420.0f, y + 404.0f), brisvel::kJustifyCentre | brisvel::kJustifyMiddle,
                             "Thanks");
    }
    Elements::DrawFrame(sheet, "heart", 585.0f, y + 304.0f);
}

}  // namespace Backers
}  // namespace Menu
