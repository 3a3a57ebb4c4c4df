#include "DrxAttacks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "Bytes.h"
#include "DrxSprites.h"

namespace datagen {

namespace {

// The moves of a character's attack set, in slot order; the ball has only slot 20.
const char* const kSlotMoves[21] = {"chargeAttack",
                                    "neutralAttack",
                                    "running",
                                    "crouchAttack",
                                    "upAttack",
                                    "chargeAirAttack",
                                    "neutralAirAttack",
                                    "upAerialAttack",
                                    "meteorAttack",
                                    "fwdAerial",
                                    "throwItemNeutral",
                                    "throwItemCrouch",
                                    "throwItemNeutralAir",
                                    "throwItemUp",
                                    "throwItemDown",
                                    "throwItem",
                                    "diagUpThrowItem",
                                    "diagDownThrowItem",
                                    "taunt",
                                    "secretTaunt",
                                    "ballAttack"};
const char* const kCharacters[4] = {"MONK", "SARI", "POPO", "BALL"};
const int kSetSlots = 24;
const int kMaxPhases = 16;

// Attack sprites: frames of 48 x 32 pixels with the origin at the top centre, facing
// left; the fighter is drawn at scale 4, so the feet (row 31) stand at its collision
// bounds' bottom (128) and its standing bounds span columns 20 to 27 and rows 16 to 31.
const int kW = 48, kH = 32;

// Word indices of the record.
enum {
    wUnused16 = 16,
    wWooshStart = 24,
    wWooshStop = 25,
    wThrustX = 26,
    wThrustY = 29,
    wKnockX = 32,
    wKnockY = 33,
    wRecoilX = 34,
    wRecoilY = 35,
    wAimX = 36,
    wAimY = 37,
    wAway = 38,
    wHoming = 39,
    wDamage = 40,
    wPause = 41,
    wSteerX = 43,
    wSteerY = 44,
    wDrag = 45,
    wRehit = 47,
    wSteering = 50,
    wLockFacing = 42,
    wLand = 51,
    wCombo = 52,
    wThrowX = 53,
    wThrowY = 54,
    wDamping = 55
};

std::vector<double> Numbers(const Line& at, const std::string& s, const char* what, size_t min, size_t max) {
    std::vector<double> out;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        out.push_back(
            at.toFloat(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start), what));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (out.size() < min || out.size() > max) {
        std::ostringstream m;
        m << what << " takes " << min;
        if (max != min) m << " to " << max;
        m << " values";
        at.fail(m.str());
    }
    return out;
}

bool IsWhole(double v) { return std::floor(v) == v; }

// Where a move reaches, in sprite pixels, and how far.
struct Reach {
    float x, y, r;
};

Reach ReachOf(const std::string& pose) {
    if (pose == "up") return {24, 7, 7};
    if (pose == "down") return {22, 27, 6};
    if (pose == "low") return {8, 28, 5};
    if (pose == "spin") return {24, 21, 12};
    if (pose == "charge") return {7, 21, 9};
    if (pose == "diagup") return {10, 9, 6};
    if (pose == "diagdown") return {10, 28, 6};
    return {8, 22, 6};  // forward
}

void AddOps(Project& project, const DrxSpriteSpec& sprite, int frame, const Line& at,
            const std::vector<std::string>& ops) {
    FrameSpec& f = project.sheets[sprite.sheet].frames[sprite.firstFrame + frame];
    for (const std::string& op : ops) {
        Line l = at;
        l.tokens = Tokenize(op, at.where());
        f.picture.ops.push_back(l);
    }
}

DrxSpriteSpec NewSprite(Project& project, const Line& at, const std::string& name, int frames, bool precise) {
    Line l = at;
    std::ostringstream s;
    s << "drxsprite " << name << " " << kW << "x" << kH << " frames=" << frames << " origin=" << kW / 2 << ",0"
      << " sheet=2" << (precise ? " precise" : "");
    l.tokens = Tokenize(s.str(), at.where());
    AddDrxSprite(project, l);
    return project.drxSprites.back();
}

std::string Fmt(const char* fmt, double a, double b, double c, double d = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

// Draws the record's body (a figure that winds up, strikes toward the reach and
// recovers), its hurt mask (the body's trunk, inside the standing or ducking bounds),
// its hitbox (the reach, only in the active images) and its swing trail.
void DrawSprites(Project& project, DrxAttackSpec& a, const std::string& base, const std::string& pose, int activeFirst,
                 int activeLast, bool withBox, bool withFx) {
    const int n = a.phaseCount;
    const bool crouch = pose == "low";
    const Reach reach = ReachOf(pose);
    const float top = crouch ? 22 : 16;
    const DrxSpriteSpec body = NewSprite(project, a.at, base, n, false);
    for (int k = 0; k < n; ++k) {
        const bool active = k >= activeFirst && k <= activeLast;
        const float ext = active ? 1.0f : (k < activeFirst ? 0.35f : 0.6f);
        const float hx = 24 + (reach.x - 24) * ext, hy = top + 8 + (reach.y - top - 8) * ext;
        AddOps(project, body, k, a.at,
               {Fmt("disc 24 %g 3.5 #FFFFFF", top + 3.5, 0, 0),
                Fmt("rect 21 %g 7 %g #E0E0E0", top + 7, std::max(2.0f, 25 - top - 7), 0),
                Fmt("line 22 %g 20 31 #C8C8C8 width=2", top + 14 > 30 ? 29 : top + 14, 0, 0),
                Fmt("line 26 %g 28 31 #C8C8C8 width=2", top + 14 > 30 ? 29 : top + 14, 0, 0),
                Fmt("line 24 %g %g %g #FFFFFF width=3", top + 9, hx, hy), Fmt("disc %g %g 2.5 #FFFFFF", hx, hy, 0)});
    }
    a.body = base;
    const DrxSpriteSpec hurt = NewSprite(project, a.at, base + "Hit", 1, true);
    AddOps(project, hurt, 0, a.at, {Fmt("rect 21 %g 7 %g #FFFFFF", top, 32 - top, 0)});
    a.hurt = base + "Hit";
    if (withBox) {
        const DrxSpriteSpec box = NewSprite(project, a.at, base + "Box", n, true);
        for (int k = activeFirst; k <= activeLast && k < n; ++k)
            AddOps(project, box, k, a.at, {Fmt("disc %g %g %g #FFFFFF", reach.x, reach.y, reach.r)});
        a.box = base + "Box";
    }
    if (withFx) {
        const DrxSpriteSpec fx = NewSprite(project, a.at, base + "FX", n, false);
        for (int k = 0; k < n; ++k)
            AddOps(project, fx, k, a.at,
                   {Fmt("ring %g %g %g #FFFFFFA0 width=2", reach.x, reach.y, reach.r + 2 + k % 3)});
        a.fx = base + "FX";
    }
    a.drawn = true;
}

const DrxSpriteSpec* FindSprite(const Project& project, const std::string& name) {
    for (const DrxSpriteSpec& s : project.drxSprites)
        if (s.name == name) return &s;
    return nullptr;
}

const DrxAttackSpec* FindAttack(const Project& project, const std::string& name) {
    for (const DrxAttackSpec& a : project.drxAttacks)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace

void AddDrxAttack(Project& project, const Line& line) {
    std::vector<std::string> pos = line.positional();
    if (pos.size() < 2) line.fail("usage: drxattack NAME phases=P,...,-1 [sprite=BASE | uses=BASE] [options]");
    auto opt = line.options({"phases",  "sprite", "uses",   "pose",      "active", "box",   "fx",    "next",
                             "combo",   "rehit",  "damage", "knockback", "pause",  "drag",  "land",  "thrust",
                             "vthrust", "recoil", "aim",    "steer",     "throw",  "woosh", "unused"});
    DrxAttackSpec a;
    a.at = line;
    a.name = pos[1];
    for (const DrxAttackSpec& other : project.drxAttacks)
        if (other.name == a.name) line.fail("attack '" + a.name + "' already listed at " + other.at.where());
    // NAME is MOVE "IdDS_" CHARACTER "_" STEP.
    size_t id = a.name.find("IdDS_");
    size_t last = a.name.rfind('_');
    if (id == std::string::npos || last <= id + 5)
        line.fail("attack name '" + a.name + "' must be MOVEIdDS_CHARACTER_STEP");
    a.move = a.name.substr(0, id);
    a.character = a.name.substr(id + 5, last - id - 5);
    std::string step = a.name.substr(last + 1);
    if (step.empty() || step.find_first_not_of("0123456789") != std::string::npos || step.size() > 2)
        line.fail("attack name '" + a.name + "' must end in a step number");
    a.step = std::stoi(step);
    bool knownMove = false, knownCharacter = false;
    for (const char* m : kSlotMoves) knownMove |= a.move == m;
    for (const char* c : kCharacters) knownCharacter |= a.character == c;
    if (!knownMove) line.fail("unknown move '" + a.move + "'");
    if (!knownCharacter) line.fail("unknown character '" + a.character + "'");
    if ((a.character == "BALL") != (a.move == "ballAttack")) line.fail("only the BALL has ballAttack, and only that");
    for (size_t i = 2; i < pos.size(); ++i) {
        const std::string& w = pos[i];
        if (w == "away")
            a.word[wAway] = 1;
        else if (w == "homing")
            a.word[wHoming] = 1;
        else if (w == "steering")
            a.word[wSteering] = 1;
        else if (w == "lockfacing")
            a.word[wLockFacing] = 1;
        else if (w == "damping")
            a.word[wDamping] = 1;
        else
            line.fail("unknown word '" + w + "'");
    }

    // Phases: up to 16 words, ending in -1.
    if (!opt.count("phases")) line.fail("a drxattack needs phases=P,...,-1");
    std::vector<double> ph = Numbers(line, opt["phases"], "phases", 1, kMaxPhases);
    a.phaseCount = -1;
    for (size_t k = 0; k < ph.size(); ++k) {
        a.word[k] = ph[k];
        if (ph[k] == -1) {
            a.phaseCount = static_cast<int>(k);
            break;
        }
        if (!(ph[k] >= 1) || (!IsWhole(ph[k]))) line.fail("phase lengths are whole numbers of at least 1, or -1");
    }
    if (a.phaseCount < 0) line.fail("phases must end in -1 within 16 words");
    if (a.phaseCount == 0) line.fail("an attack needs at least one phase before the -1");
    for (int k = a.phaseCount + 1; k < kMaxPhases; ++k) a.word[k] = 0;
    if (a.word[0] == 999) line.fail("a repeat point (999) cannot be the first phase");

    auto pair = [&](const char* key, int w, size_t min = 2, size_t max = 2) {
        if (!opt.count(key)) return std::vector<double>();
        std::vector<double> v = Numbers(line, opt[key], key, min, max);
        for (size_t i = 0; i < v.size(); ++i) a.word[w + i] = v[i];
        return v;
    };
    pair("unused", wUnused16, 1, 3);
    pair("woosh", wWooshStart);
    pair("knockback", wKnockX);
    pair("recoil", wRecoilX);
    pair("aim", wAimX);
    pair("steer", wSteerX);
    pair("throw", wThrowX);
    a.word[wThrustX] = 0, a.word[wThrustX + 1] = -1, a.word[wThrustX + 2] = -1;
    a.word[wThrustY] = 0, a.word[wThrustY + 1] = -1, a.word[wThrustY + 2] = -1;
    pair("thrust", wThrustX, 3, 3);
    pair("vthrust", wThrustY, 3, 3);
    a.word[wDamage] = opt.count("damage") ? line.toInt(opt["damage"], "damage") : 0;
    a.word[wPause] = opt.count("pause") ? line.toInt(opt["pause"], "pause") : -1;
    if (a.word[wPause] != -1 && (a.word[wPause] < 1 || a.word[wPause] > 10)) line.fail("pause must be 1 to 10, or -1");
    a.word[wDrag] = opt.count("drag") ? line.toFloat(opt["drag"], "drag") : 100;
    a.word[wLand] = opt.count("land") ? line.toInt(opt["land"], "land") : -1;
    if (a.word[wDamage] < 0 || a.word[wDamage] > 200) line.fail("damage must be 0 to 200");
    if (a.word[wDrag] < 0 || a.word[wDrag] > 150) line.fail("drag must be 0 to 150");

    // Re-hit images: up to three, each inside the phases.
    for (int k = 0; k < 3; ++k) a.word[wRehit + k] = -1;
    if (opt.count("rehit")) {
        std::vector<double> r = Numbers(line, opt["rehit"], "rehit", 1, 3);
        for (size_t k = 0; k < r.size(); ++k) {
            if (!IsWhole(r[k]) || r[k] < 1 || r[k] >= a.phaseCount) line.fail("re-hit image outside the phases");
            a.word[wRehit + k] = r[k];
        }
    }
    // Combo: a follow-up record and the image on which it may be chained.
    if (opt.count("next") != opt.count("combo")) line.fail("next= and combo= go together");
    if (opt.count("next")) {
        a.next = opt["next"];
        int combo = line.toInt(opt["combo"], "combo");
        if (combo < 1 || combo >= a.phaseCount) line.fail("combo image outside the phases");
        a.word[wCombo] = combo;
    }

    // Sprites: drawn here, or those of an earlier record.
    if (opt.count("sprite") == opt.count("uses")) line.fail("a drxattack needs either sprite=BASE or uses=BASE");
    std::string pose = opt.count("pose") ? opt["pose"] : "forward";
    static const std::set<std::string> kPoses = {"forward", "up",     "down",   "low",
                                                 "spin",    "charge", "diagup", "diagdown"};
    if (!kPoses.count(pose)) line.fail("unknown pose '" + pose + "'");
    std::string box = opt.count("box") ? opt["box"] : "";
    bool withFx = !(opt.count("fx") && opt["fx"] == "none");
    if (opt.count("fx") && opt["fx"] != "none") line.fail("fx may only be 'none'");
    // By default the image after the wind-up strikes (the only one of a one-phase attack).
    int activeFirst = a.phaseCount > 1 ? 1 : 0, activeLast = activeFirst;
    if (opt.count("active")) {
        std::vector<double> v = Numbers(line, opt["active"], "active", 2, 2);
        activeFirst = static_cast<int>(v[0]);
        activeLast = static_cast<int>(v[1]);
    }
    const bool drawsBox = opt.count("sprite") && box.empty();
    if (opt.count("active") && !drawsBox) line.fail("active= belongs to a record that draws its hitbox");
    if (drawsBox && (activeFirst < 0 || activeLast < activeFirst || activeLast >= a.phaseCount))
        line.fail("active images outside the phases");
    if (opt.count("sprite")) {
        DrawSprites(project, a, opt["sprite"], pose, activeFirst, activeLast, drawsBox, withFx);
    } else {
        const DrxAttackSpec* from = nullptr;
        for (const DrxAttackSpec& o : project.drxAttacks)
            if (o.drawn && o.body == opt["uses"]) from = &o;
        if (!from) line.fail("no earlier drxattack drew sprite '" + opt["uses"] + "'");
        a.body = from->body;
        a.hurt = from->hurt;
        if (box.empty()) a.box = from->box;
        if (withFx) a.fx = from->fx;
    }
    if (box == "none")
        a.box.clear();
    else if (!box.empty())
        a.box = box;  // an existing sprite, checked with the others
    project.drxAttacks.push_back(a);
}

void CheckDrxAttacks(const Project& project) {
    std::set<std::string> chained;
    for (const DrxAttackSpec& a : project.drxAttacks) {
        if (!a.next.empty()) {
            const DrxAttackSpec* n = FindAttack(project, a.next);
            if (!n) a.at.fail("follow-up attack '" + a.next + "' is not listed");
            if (n->character != a.character || n->move != a.move)
                a.at.fail("a follow-up continues the same move of the same character");
            if (n == &a) a.at.fail("an attack cannot follow itself");
            chained.insert(a.next);
        }
        const std::pair<const std::string*, const char*> sprites[] = {
            {&a.body, "body"}, {&a.hurt, "hurt mask"}, {&a.box, "hitbox"}, {&a.fx, "swing trail"}};
        for (const auto& s : sprites) {
            if (s.first->empty()) continue;
            const DrxSpriteSpec* sp = FindSprite(project, *s.first);
            if (!sp) a.at.fail(std::string(s.second) + " sprite '" + *s.first + "' is not listed");
            bool perPhase = s.first == &a.body || (s.first == &a.box && a.drawn);
            if (perPhase && sp->frames != a.phaseCount) {
                std::ostringstream m;
                m << s.second << " sprite '" << *s.first << "' has " << sp->frames << " frames for " << a.phaseCount
                  << " phases";
                a.at.fail(m.str());
            }
            if (s.first == &a.hurt || s.first == &a.box)
                if (!sp->precise) a.at.fail(std::string(s.second) + " sprite '" + *s.first + "' must be precise");
        }
    }
    // Every move a character's attack set names starts at step 0; later steps are only
    // reached through a chain.
    for (const DrxAttackSpec& a : project.drxAttacks)
        if (a.step > 0 && !chained.count(a.name))
            a.at.fail("step " + std::to_string(a.step) + " is no record's follow-up");
}

DrxAttackSources MakeDrxAttacks(const Project& project) {
    CheckDrxAttacks(project);
    std::ostringstream h, c;
    h << "// Generated by datagen from the drxattack lines of the manifests; do not edit.\n"
         "#pragma once\n\n#include \"games/Drossifax/AttackInfo.h\"\n\nnamespace Drossifax {\nnamespace Attacks {\n\n";
    for (const DrxAttackSpec& a : project.drxAttacks) h << "extern const AttackInfo " << a.name << ";\n";
    h << "\n// Every record, in manifest order.\nextern const AttackInfo* const AttackInfoEntries[];\n"
         "extern const int AttackInfoCount;\n\n// The attack sets: 24 slots each, empty slots null.\n";
    for (const char* ch : kCharacters)
        h << "extern const AttackInfo* const CharacterAttacks_" << ch << "[" << kSetSlots << "];\n";
    h << "\n}  // namespace Attacks\n}  // namespace Drossifax\n";

    c << "// Generated by datagen from the drxattack lines of the manifests; do not edit.\n"
         "#include \"DrxAttacks.h\"\n\n#include \"DrxSprites.h\"\n\nnamespace Drossifax {\nnamespace Attacks {\n\n";
    auto sprite = [](const std::string& s) { return s.empty() ? std::string("nullptr") : "&Sprites::" + s; };
    auto num = [](double v) {
        std::ostringstream o;
        o << v;
        std::string s = o.str();
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        return s + "f";
    };
    auto in = [](double v) { return std::to_string(static_cast<long long>(std::llround(v))); };
    for (const DrxAttackSpec& a : project.drxAttacks) {
        const double* w = a.word;
        c << "const AttackInfo " << a.name << " = {\n    {";
        for (int k = 0; k < kMaxPhases; ++k) c << (k ? ", " : "") << num(w[k]);
        c << "},\n    " << in(w[16]) << ", " << in(w[17]) << ", " << in(w[18]) << ",\n    " << sprite(a.body) << ", "
          << sprite(a.body) << ", " << sprite(a.hurt) << ", " << sprite(a.box) << ", " << sprite(a.fx) << ",\n    "
          << in(w[wWooshStart]) << ", " << in(w[wWooshStop]) << ",\n    " << in(w[26]) << ", " << in(w[27]) << ", "
          << in(w[28]) << ", " << in(w[29]) << ", " << in(w[30]) << ", " << in(w[31]) << ",\n    " << in(w[wKnockX])
          << ", " << in(w[wKnockY]) << ", " << num(w[wRecoilX]) << ", " << num(w[wRecoilY]) << ", " << in(w[wAimX])
          << ", " << in(w[wAimY]) << ",\n    " << in(w[wAway]) << ", " << in(w[wHoming]) << ", " << in(w[wDamage])
          << ", " << in(w[wPause]) << ", " << num(w[wSteerX]) << ", " << num(w[wSteerY]) << ", " << num(w[wDrag])
          << ",\n    " << in(w[wRehit]) << ", " << in(w[wRehit + 1]) << ", " << in(w[wRehit + 2]) << ", "
          << in(w[wSteering]) << ", " << in(w[wLockFacing]) << ", " << in(w[wLand]) << ", " << in(w[wCombo]) << ", "
          << in(w[wThrowX]) << ", " << in(w[wThrowY]) << ", " << in(w[wDamping]) << ",\n    "
          << (a.next.empty() ? std::string("nullptr") : "&" + a.next) << ", \"" << a.name << "\"};\n";
    }
    c << "\nconst AttackInfo* const AttackInfoEntries[] = {\n";
    for (const DrxAttackSpec& a : project.drxAttacks) c << "    &" << a.name << ",\n";
    if (project.drxAttacks.empty()) c << "    nullptr,\n";
    c << "};\nconst int AttackInfoCount = " << project.drxAttacks.size() << ";\n\n";
    for (int ci = 0; ci < 4; ++ci) {
        c << "const AttackInfo* const CharacterAttacks_" << kCharacters[ci] << "[" << kSetSlots << "] = {";
        for (int slot = 0; slot < kSetSlots; ++slot) {
            std::string ref = "nullptr";
            if (slot < 21 && (ci == 3) == (slot == 20))
                for (const DrxAttackSpec& a : project.drxAttacks)
                    if (a.step == 0 && a.character == kCharacters[ci] && a.move == kSlotMoves[slot]) ref = "&" + a.name;
            c << (slot % 4 == 0 ? "\n    " : " ") << ref << ",";
        }
        c << "\n};\n";
    }
    c << "\n}  // namespace Attacks\n}  // namespace Drossifax\n";
    return {h.str(), c.str()};
}

}  // namespace datagen
