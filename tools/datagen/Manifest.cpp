/*
 * Reads manifest text into the Project's lists of textures, sheets and their frames, fonts, text
 * tables, shaders, sounds, and drx sprites and attacks. Each line is split by Tokenize, and Line's
 * helpers separate positional words from name=value options, convert numbers and throw errors
 * tagged with the file and line. addManifest keeps a current block: directives such as texture,
 * sheet, shader or sound open an entry, and following lines such as paint operations, frame,
 * variant or string extend the latest entry until end or another opening directive. Paint
 * operations inside a frame sequence are expanded once per member, with that member's sequence
 * variables.
 */
#include "Manifest.h"
#include "DrxAttacks.h"
#include "DrxSprites.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Bytes.h"
#include "Expr.h"

namespace datagen {

// Throws and never returns, so each check can be followed directly by code that assumes it passed.
void Line::fail(const std::string& msg) const { throw Error(where() + ": " + msg); }

// The directive itself is token 0, so positional()[0] is the directive and its arguments start at
// index 1. Quoted tokens count as positional even when their text holds '='.
std::vector<std::string> Line::positional() const {
    std::vector<std::string> out;
    for (const Token& t : tokens)
        if (t.quoted || t.text.find('=') == std::string::npos) out.push_back(t.text);
    return out;
}

// Each unquoted token with '=' is split at its first '=', so "offset=3,4" gives key offset and
// value 3,4, and the value may hold more '=' signs. Keys outside `allowed` and repeated keys fail.
std::map<std::string, std::string> Line::options(const std::set<std::string>& allowed) const {
    std::map<std::string, std::string> out;
    for (const Token& t : tokens) {
        if (t.quoted) continue;
        size_t eq = t.text.find('=');
        if (eq == std::string::npos) continue;
        std::string key = t.text.substr(0, eq);
        if (!allowed.count(key)) fail("unknown option '" + key + "'");
        if (out.count(key)) fail("option '" + key + "' given twice");
        out[key] = t.text.substr(eq + 1);
    }
    return out;
}

// An empty string fails because strtol leaves end at its start. For "2.5", strtol stops at '.', so
// the text is read again as a double and rounded to 3; "12abc" still leaves characters after the
// number and fails. Doubles beyond ±2e6 become 2000000, so that the range check of ±1000000
// rejects them.
int Line::toInt(const std::string& s, const char* what) const {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (!s.empty() && *end) {
        // A decimal number (as an expression gives) rounds to the nearest integer.
        errno = 0;
        double d = std::strtod(s.c_str(), &end);
        v = d > -2e6 && d < 2e6 ? std::lround(d) : 2000000;
    }
    if (s.empty() || *end || errno || v < -1000000 || v > 1000000)
        fail(std::string("bad ") + what + " '" + s + "'");
    return static_cast<int>(v);
}

// NaN fails the range test because every comparison with it is false; the bounds ±1e7 are
// exclusive.
float Line::toFloat(const std::string& s, const char* what) const {
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (s.empty() || *end || errno || !(v > -1e7f && v < 1e7f)) fail(std::string("bad ") + what + " '" + s + "'");
    return v;
}

// Blanks split tokens except inside quotes or braces. Quotes are removed, and they mark the token
// as quoted only when it starts with one; braces stay in the text for later expansion. Example:
// label "a b" x={1 + 2} gives label, a b (quoted) and x={1 + 2}. Backslash escapes work only
// inside quotes.
std::vector<Token> Tokenize(const std::string& text, const std::string& where) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        Token t;
        t.quoted = text[i] == '"';
        bool inQuote = false, inBrace = false;  // blanks split words outside quotes and {EXPR}
        while (i < text.size() && (inQuote || inBrace || (text[i] != ' ' && text[i] != '\t'))) {
            char c = text[i++];
            if (!inQuote && (c == '{' || c == '}')) {
                // A '{' while already inside braces, or a '}' outside them, is an error, so braces
                // never nest.
                if ((c == '{') == inBrace) throw Error(where + ": " + (inBrace ? "'{' inside {EXPR}" : "'}' without its '{'"));
                inBrace = c == '{';
                t.text += c;
            } else if (c == '"') {
                inQuote = !inQuote;
            } else if (c == '\\' && inQuote) {
                if (i >= text.size()) throw Error(where + ": backslash at end of line");
                char e = text[i++];
                if (e == 'n') t.text += '\n';
                else if (e == 't') t.text += '\t';
                else if (e == '"' || e == '\\') t.text += e;
                else throw Error(where + std::string(": unknown escape \\") + e);
            } else {
                t.text += c;
            }
        }
        if (inQuote) throw Error(where + ": unterminated quote");
        if (inBrace) throw Error(where + ": '{' without its '}'");
        out.push_back(t);
    }
    return out;
}

namespace {

// These directives paint into the current texture or frame, and they are checked before every
// other directive.
const std::set<std::string> kPaintOps = {"fill", "vgradient", "stripes", "rect", "outline", "disc", "ring",
                                         "line", "poly", "star", "ngon", "print", "label", "kvthead"};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Checks a path inside the data folder: relative, '/'-separated, no empty, "." or
// ".." components, and the expected extension.
void CheckDataPath(const Line& at, const std::string& path, const std::vector<std::string>& exts) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos)
        at.fail("data path '" + path + "' must be relative and use '/'");
    std::stringstream ss(path);
    std::string part;
    // getline yields no empty last part for a trailing '/', so that case is checked separately
    // below; a doubled '/' does yield an empty part and fails here.
    while (std::getline(ss, part, '/'))
        if (part.empty() || part == "." || part == "..") at.fail("bad data path '" + path + "'");
    if (path.back() == '/') at.fail("bad data path '" + path + "'");
    for (const std::string& e : exts)
        if (EndsWith(path, e)) return;
    std::string list;
    for (const std::string& e : exts) list += (list.empty() ? "" : " or ") + e;
    at.fail("'" + path + "' must end in " + list);
}

void ParseSize(const Line& at, const std::string& s, int* w, int* h) {
    // The split is at the first 'x': "64x32" gives width 64 and height 32.
    size_t x = s.find('x');
    if (x == std::string::npos) at.fail("size '" + s + "' must be WIDTHxHEIGHT");
    *w = at.toInt(s.substr(0, x), "width");
    *h = at.toInt(s.substr(x + 1), "height");
    if (*w < 1 || *h < 1 || *w > 4096 || *h > 4096) at.fail("size '" + s + "' out of range 1..4096");
}

std::vector<int> ParseIntList(const Line& at, const std::string& s, const char* what) {
    std::vector<int> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) out.push_back(at.toInt(part, what));
    if (out.empty()) at.fail(std::string("empty ") + what);
    return out;
}

// The name a sequence gives its member `number`: PATTERN holds exactly one printf
// integer conversion (%d, %i, with flags and a width: %03d), and "%%" for a percent sign.
std::string SequenceName(const Line& at, const std::string& pattern, int number) {
    std::string out;
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string spec = "%";
        while (j < pattern.size() && std::string("-+ 0").find(pattern[j]) != std::string::npos) spec += pattern[j++];
        size_t digits = 0;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && digits < 3) spec += pattern[j++], ++digits;
        if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i'))
            at.fail("'" + pattern + "' must hold one integer conversion such as %d or %03d");
        spec += 'd';
        char buf[160];
        std::snprintf(buf, sizeof buf, spec.c_str(), number);
        out += buf;
        ++conversions;
        // i moves to the conversion letter, and the loop's ++i then steps past it.
        i = j;
    }
    if (conversions != 1) at.fail("'" + pattern + "' must hold exactly one integer conversion such as %d or %03d");
    return out;
}

void ParseOffset(const Line& at, std::map<std::string, std::string>& opt, int* x, int* y) {
    // Without offset=, the caller's values are left as they are.
    if (!opt.count("offset")) return;
    std::vector<int> o = ParseIntList(at, opt["offset"], "offset");
    if (o.size() != 2) at.fail("offset must be X,Y");
    *x = o[0];
    *y = o[1];
}

void AddFrame(const Line& at, SheetSpec& sheet, FrameSpec f) {
    // Names are 1..63 characters long and unique within the sheet, which is tracked in frameNames.
    if (f.name.empty()) at.fail("empty frame name");
    if (f.name.size() > 63)
        at.fail("frame name '" + f.name + "' is " + std::to_string(f.name.size()) +
                " characters long; at most 63 fit");
    if (!sheet.frameNames.insert(f.name).second) at.fail("frame '" + f.name + "' listed twice");
    sheet.frames.push_back(std::move(f));
}

// A sound entry from its (expanded) line: every name=value but `skip` is a synthesis option.
SoundSpec MakeSoundSpec(const Line& line, const std::string& path, const std::string& kind, const char* skip) {
    // Unlike options(), no list of allowed keys applies here: every unquoted name=value except
    // `skip` is kept as a string. s.at stores the expanded line.
    CheckDataPath(line, path, {".wav", ".ogg", ".mp3"});
    if (path.compare(0, 6, "Sound/") != 0) line.fail("sounds live under Sound/");
    SoundSpec s;
    s.at = line;
    s.path = path;
    s.kind = kind;
    for (const Token& t : line.tokens) {
        if (t.quoted) continue;
        size_t eq = t.text.find('=');
        if (eq == std::string::npos) continue;
        std::string key = t.text.substr(0, eq);
        if (skip && key == skip) continue;
        if (s.params.count(key)) line.fail("option '" + key + "' given twice");
        s.params[key] = t.text.substr(eq + 1);
    }
    return s;
}

std::string Directory(const std::string& path) {
    size_t slash = path.rfind('/');
    // "dir/m.txt" gives dir; a path without '/' gives ".".
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

// Lines are handled one at a time against the current block, which starts as None for each
// manifest. Entries go into the Project's lists, so a later manifest can extend the fonts and
// tables of an earlier one.
void Project::addManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw Error("cannot read manifest " + path);

    enum class Block { None, Texture, Sheet, Frame, Frames, DrxSprite, Table, Shader, Sound };
    Block block = Block::None;
    // The frame sequence being painted: its members are frames [seqBegin, seqBegin + seqCount).
    size_t seqSheet = 0, seqBegin = 0;
    int seqCount = 0, seqFirst = 0;
    size_t tableIndex = 0;  // the table being filled (tables merge across manifests)
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        // A trailing carriage return is dropped, so lines with CRLF endings parse the same way.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        size_t first = text.find_first_not_of(" \t");
        // Only lines whose first non-blank character is '#' are comments; a '#' later in a line
        // stays in its tokens. A non-blank line always yields at least one token.
        if (first == std::string::npos || text[first] == '#') continue;
        Line line;
        line.file = path;
        line.number = number;
        line.tokens = Tokenize(text, line.where());
        const std::string& word = line.tokens[0].text;
        if (line.tokens[0].quoted) line.fail("a line must start with a directive");
        std::vector<std::string> pos = line.positional();

        // In a texture or a single frame, the line is expanded with empty sequence variables. In a
        // sequence, it is expanded once per member with index k, number seqFirst + k and the
        // count; with frames walk%d 3 first=1, members walk1..walk3 receive k 0..2 and numbers
        // 1..3. A drx sprite also keeps the unexpanded line.
        if (kPaintOps.count(word)) {
            if (block == Block::Texture) {
                textures.back().picture.ops.push_back(Expand(line, SeqVars{}));
            } else if (block == Block::Frame) {
                sheets.back().frames.back().picture.ops.push_back(Expand(line, SeqVars{}));
            } else if (block == Block::Frames || block == Block::DrxSprite) {
                if (block == Block::DrxSprite) drxSprites.back().ops.push_back(line);
                for (int k = 0; k < seqCount; ++k)
                    sheets[seqSheet].frames[seqBegin + k].picture.ops.push_back(
                        Expand(line, SeqVars{k, seqFirst + k, seqCount}));
            } else {
                line.fail("'" + word + "' paints and belongs to a texture or a frame");
            }
            continue;
        }
        if (word == "frame" || word == "frames") {
            bool seq = word == "frames";
            // frame and frames may follow a sheet or earlier frames, and they always join
            // sheets.back().
            if (block != Block::Sheet && block != Block::Frame && block != Block::Frames)
                line.fail("'" + word + "' outside a sheet");
            if (!seq && pos.size() != 3) line.fail("usage: frame NAME WIDTHxHEIGHT [offset=X,Y]");
            if (seq && pos.size() != 4)
                line.fail("usage: frames PATTERN COUNT WIDTHxHEIGHT [first=N] [offset=X,Y]");
            auto opt = line.options(seq ? std::set<std::string>{"offset", "first"} : std::set<std::string>{"offset"});
            FrameSpec f;
            f.at = line;
            // The size is the last positional word in both forms.
            ParseSize(line, pos.back(), &f.picture.width, &f.picture.height);
            ParseOffset(line, opt, &f.offsetX, &f.offsetY);
            SheetSpec& sheet = sheets.back();
            // A single frame makes later paint lines go to that frame alone.
            if (!seq) {
                f.name = pos[1];
                AddFrame(line, sheet, f);
                block = Block::Frame;
                continue;
            }
            seqCount = line.toInt(pos[2], "count");
            if (seqCount < 1 || seqCount > 10000) line.fail("a sequence holds 1..10000 members");
            seqFirst = opt.count("first") ? line.toInt(opt["first"], "first") : 0;
            seqSheet = sheets.size() - 1;
            // seqBegin is taken before the members are added, so [seqBegin, seqBegin + seqCount)
            // covers exactly the new members; every member copies the same size and offset from f.
            seqBegin = sheet.frames.size();
            for (int k = 0; k < seqCount; ++k) {
                f.name = SequenceName(line, pos[1], seqFirst + k);
                AddFrame(line, sheet, f);
            }
            block = Block::Frames;
            continue;
        }
        if (word == "drxattack") {
            // The block closes, so paint lines after drxattack fail.
            AddDrxAttack(*this, line);
            block = Block::None;
            continue;
        }
        if (word == "drxsprite") {
            AddDrxSprite(*this, line);
            const DrxSpriteSpec& d = drxSprites.back();
            // The sprite's frame range is reused as a sequence; a copied sprite closes the block
            // instead, so paint lines after it fail.
            seqSheet = d.sheet;
            seqBegin = d.firstFrame;
            seqCount = d.frames;
            seqFirst = 0;
            block = d.copied ? Block::None : Block::DrxSprite;
            continue;
        }
        if (word == "string" || word == "name") {
            if (block != Block::Table) line.fail("'" + word + "' outside a text, names or strings block");
            // tableIndex points at the table opened by the last text, names or strings line.
            TableSpec& t = tables[tableIndex];
            if (word == "name") {
                if (t.kind != TableKind::Names) line.fail("'name' belongs to a names block");
                if (line.tokens.size() != 2) line.fail("usage: name \"TEXT\"");
                // The text is token 1 whether it is quoted or not; names carry empty keys.
                t.entries.emplace_back("", line.tokens[1].text);
            } else {
                if (t.kind == TableKind::Names) line.fail("'string' does not belong to a names block");
                if (line.tokens.size() != 3) line.fail("usage: string KEY \"TEXT\"");
                const std::string& key = line.tokens[1].text;
                const std::string& value = line.tokens[2].text;
                if (key.empty()) line.fail("empty key");
                bool merged = false;
                // A repeated key with the same text is accepted silently; a repeated key with
                // different text fails.
                for (auto& e : t.entries)
                    if (e.first == key) {
                        if (e.second != value) line.fail("key '" + key + "' already has another text");
                        merged = true;
                    }
                if (!merged) t.entries.emplace_back(key, value);
            }
            continue;
        }
        if (word == "variant") {
            if (block != Block::Shader) line.fail("'variant' outside a shader");
            if (pos.size() != 2) line.fail("usage: variant NAME vs=ENTRY ps=ENTRY [texcoords=N] ...");
            auto opt = line.options({"vs", "ps", "texcoords", "colors", "indices", "flag", "lights"});
            VariantSpec v;
            v.at = line;
            v.name = pos[1];
            if (!opt.count("vs") || !opt.count("ps")) line.fail("a variant needs vs= and ps=");
            v.vertexEntry = opt["vs"];
            v.pixelEntry = opt["ps"];
            if (opt.count("texcoords")) v.texCoords = line.toInt(opt["texcoords"], "texcoords");
            if (opt.count("colors")) v.colors = line.toInt(opt["colors"], "colors");
            if (opt.count("indices")) v.blendIndices = line.toInt(opt["indices"], "indices");
            if (opt.count("flag")) v.flag = line.toInt(opt["flag"], "flag");
            if (opt.count("lights")) {
                std::vector<int> l = ParseIntList(line, opt["lights"], "lights");
                if (l.size() != 3) line.fail("lights must be POINT,SPOT,DIRECTIONAL");
                v.pointLights = l[0];
                v.spotLights = l[1];
                v.dirLights = l[2];
            }
            // Counts that are not given keep the VariantSpec defaults, and they are range-checked
            // along with the given ones.
            for (int n : {v.texCoords, v.colors, v.blendIndices, v.pointLights, v.spotLights, v.dirLights})
                if (n < 0 || n > 127) line.fail("variant counts must lie in 0..127");
            if (v.flag != 0 && v.flag != 1) line.fail("flag must be 0 or 1");
            shaders.back().variants.push_back(v);
            continue;
        }
        if (word == "sampler") {
            if (block != Block::Shader) line.fail("'sampler' outside a shader");
            if (pos.size() != 2) line.fail("usage: sampler NAME usage=USAGE [texmatrix=N]");
            auto opt = line.options({"usage", "texmatrix"});
            SamplerSpec s;
            s.at = line;
            s.name = pos[1];
            if (!opt.count("usage")) line.fail("a sampler needs usage=");
            s.usage = opt["usage"];
            if (opt.count("texmatrix")) s.texMatrix = line.toInt(opt["texmatrix"], "texmatrix");
            // The range check covers the default as well as a given value.
            if (s.texMatrix < -1 || s.texMatrix > 127) line.fail("texmatrix must lie in -1..127");
            shaders.back().samplers.push_back(s);
            continue;
        }
        if (word == "melody" || word == "bass") {
            // Only a single sound opens the Sound block; after a sounds sequence the block stays
            // None, so melody and bass rows there fail.
            if (block != Block::Sound || sounds.back().kind != "loop")
                line.fail("'" + word + "' rows belong under a loop sound");
            if (line.tokens.size() < 2) line.fail("usage: " + word + " ROW ...");
            // Rows are kept as lines without their directive token, for later parsing.
            Line rows = line;
            rows.tokens.erase(rows.tokens.begin());
            (word == "melody" ? sounds.back().melody : sounds.back().bass).push_back(rows);
            continue;
        }
        if (word == "end") {
            if (line.tokens.size() != 1) line.fail("'end' takes nothing");
            block = Block::None;
            continue;
        }

        // Directives that start a new entry.
        block = Block::None;
        // An unknown directive with no second word therefore reports a missing data path rather
        // than an unknown directive.
        if (pos.size() < 2) line.fail("'" + word + "' needs a data path");
        const std::string& dataPath = pos[1];
        if (word == "texture") {
            CheckDataPath(line, dataPath, {".qztex"});
            if (pos.size() != 3) line.fail("usage: texture PATH WIDTHxHEIGHT [filter=N] [wrap=N]");
            auto opt = line.options({"filter", "wrap"});
            TextureSpec t;
            t.at = line;
            t.path = dataPath;
            ParseSize(line, pos[2], &t.picture.width, &t.picture.height);
            if (opt.count("filter")) t.filter = line.toInt(opt["filter"], "filter");
            if (opt.count("wrap")) t.wrap = line.toInt(opt["wrap"], "wrap");
            textures.push_back(t);
            block = Block::Texture;
        } else if (word == "sheet") {
            CheckDataPath(line, dataPath, {".ssht"});
            auto opt = line.options({"texture", "filter", "wrap"});
            SheetSpec s;
            s.at = line;
            s.path = dataPath;
            for (size_t i = 2; i < pos.size(); ++i) {
                if (pos[i] == "tile") s.tile = true;
                else line.fail("unknown word '" + pos[i] + "'");
            }
            if (!opt.count("texture")) line.fail("a sheet needs texture=NAME (relative to Textures/)");
            s.texture = opt["texture"];
            // The texture name is checked as a path under Textures/ with the .qztex extension.
            CheckDataPath(line, "Textures/" + s.texture, {".qztex"});
            if (s.texture.size() > 63) line.fail("texture name longer than 63 characters");
            if (opt.count("filter")) s.filter = line.toInt(opt["filter"], "filter");
            if (opt.count("wrap")) s.wrap = line.toInt(opt["wrap"], "wrap");
            // A tiled sheet wraps unless wrap= is given.
            if (s.tile && !opt.count("wrap")) s.wrap = 1;
            sheets.push_back(s);
            block = Block::Sheet;
        } else if (word == "font") {
            CheckDataPath(line, dataPath, {".qzfnt"});
            if (pos.size() != 2) line.fail("usage: font PATH [name=NAME] [face=TYPEFACE] sizes=A,B,...");
            auto opt = line.options({"name", "face", "sizes"});
            FontSpec* f = nullptr;
            // Repeated font lines for one path merge: name and face must agree with earlier
            // values, and sizes collect into a set.
            for (FontSpec& existing : fonts)
                if (existing.path == dataPath) f = &existing;
            if (!f) {
                fonts.emplace_back();
                f = &fonts.back();
                f->at = line;
                f->path = dataPath;
            }
            for (const char* key : {"name", "face"}) {
                if (!opt.count(key)) continue;
                // field refers to the matching member, so assigning to it updates the font.
                std::string& field = std::string(key) == "name" ? f->name : f->face;
                if (!field.empty() && field != opt[key])
                    line.fail(std::string("font ") + dataPath + " already has another " + key);
                field = opt[key];
            }
            if (opt.count("sizes"))
                for (int s : ParseIntList(line, opt["sizes"], "sizes")) {
                    if (s < 4 || s > 256) line.fail("font sizes must lie in 4..256");
                    f->sizes.insert(s);
                }
        } else if (word == "text" || word == "names" || word == "strings") {
            TableKind kind = word == "text" ? TableKind::Text : word == "names" ? TableKind::Names : TableKind::StringTable;
            CheckDataPath(line, dataPath, {word == "text" ? ".text" : word == "names" ? ".names" : ".qzstring"});
            if (line.tokens.size() != 2) line.fail("usage: " + word + " PATH");
            // tableIndex starts at tables.size(), which means no match; a table with the same path
            // and kind is reused, so strings can merge across manifests.
            tableIndex = tables.size();
            for (size_t i = 0; i < tables.size(); ++i)
                if (tables[i].path == dataPath) {
                    if (tables[i].kind != kind) line.fail(dataPath + " is already a table of another kind");
                    tableIndex = i;
                }
            if (tableIndex == tables.size()) {
                TableSpec t;
                t.at = line;
                t.kind = kind;
                t.path = dataPath;
                tables.push_back(t);
            }
            block = Block::Table;
        } else if (word == "shader") {
            CheckDataPath(line, dataPath, {".qzshader"});
            if (pos.size() != 2) line.fail("usage: shader PATH source=FILE");
            auto opt = line.options({"source"});
            if (!opt.count("source")) line.fail("a shader needs source=FILE");
            ShaderSpec s;
            s.at = line;
            s.path = dataPath;
            // The source is resolved against the manifest's folder: manifest data/m.txt with
            // source=s.fx gives data/s.fx.
            s.sourceFile = Directory(path) + "/" + opt["source"];
            shaders.push_back(s);
            block = Block::Shader;
        } else if (word == "sound") {
            if (pos.size() != 3) line.fail("usage: sound PATH KIND [name=value ...]");
            // The path comes from the unexpanded line and the options from the expanded one; the
            // path checks happen in MakeSoundSpec.
            sounds.push_back(MakeSoundSpec(Expand(line, SeqVars{}), dataPath, pos[2], nullptr));
            block = Block::Sound;
        } else if (word == "sounds") {
            if (pos.size() != 4) line.fail("usage: sounds PATTERN COUNT KIND [first=N] [name=value ...]");
            int count = line.toInt(pos[2], "count");
            if (count < 1 || count > 10000) line.fail("a sequence holds 1..10000 members");
            int first = 0, firsts = 0;
            // first= is found by scanning the tokens, because the other options are free-form and
            // options() would reject them.
            for (const Token& t : line.tokens)
                if (!t.quoted && t.text.compare(0, 6, "first=") == 0) {
                    first = line.toInt(t.text.substr(6), "first");
                    if (++firsts > 1) line.fail("option 'first' given twice");
                }
            // Example: sounds Sound/hit%d.wav 3 fx first=1 adds Sound/hit1.wav, Sound/hit2.wav and
            // Sound/hit3.wav, each checked as a sound path.
            for (int k = 0; k < count; ++k)
                sounds.push_back(MakeSoundSpec(Expand(line, SeqVars{k, first + k, count}),
                                               SequenceName(line, dataPath, first + k), pos[3], "first"));
        } else {
            line.fail("unknown directive '" + word + "'");
        }
    }
}

}  // namespace datagen
