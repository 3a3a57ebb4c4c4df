#include "DrxSprites.h"

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Bytes.h"
#include "DrxAttacks.h"
#include "Expr.h"
#include "Faces.h"
#include "Image.h"
#include "Painter.h"

namespace datagen {

namespace {

const char* const kSheetPaths[2] = {"Textures/drossifax/Drossifax.ssht", "Textures/drossifax/Drossifax2.ssht"};
const int kMaxFrames = 128;

bool IsIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

std::vector<int> IntPair(const Line& at, const std::string& s, const char* what) {
    size_t comma = s.find(',');
    if (comma == std::string::npos) at.fail(std::string(what) + " must be X,Y");
    return {at.toInt(s.substr(0, comma), what), at.toInt(s.substr(comma + 1), what)};
}

// place=X,Y,S: the copied operations drawn S pixels a unit, their (0, 0) on pixel (X, Y).
Place ParsePlace(const Line& at, const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = s.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(s.substr(start, comma - start));
    parts.push_back(s.substr(start));
    if (parts.size() != 3) at.fail("place must be X,Y,S");
    Place p{at.toFloat(parts[0], "place x"), at.toFloat(parts[1], "place y"), at.toFloat(parts[2], "place scale")};
    if (!(p.scale > 0 && p.scale <= 16)) at.fail("the place's scale must be above 0 and at most 16");
    return p;
}

// An option's expression, written {EXPR} or bare.
std::string Unbraced(const std::string& s) {
    if (s.size() >= 2 && s.front() == '{' && s.back() == '}') return s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

void AddDrxSprite(Project& project, const Line& line) {
    std::vector<std::string> pos = line.positional();
    if (pos.size() < 3)
        line.fail("usage: drxsprite NAME WxH frames=N origin=X,Y [sheet=2] [precise] [mask=empty] [scale=S] [like=OTHER [place=X,Y,S] [at=K]]");
    auto opt = line.options({"frames", "origin", "sheet", "mask", "scale", "like", "place", "at"});
    DrxSpriteSpec d;
    d.at = line;
    d.name = pos[1];
    if (!IsIdentifier(d.name) || d.name.size() > 56) line.fail("sprite name '" + d.name + "' must be a C identifier of at most 56 characters");
    for (const DrxSpriteSpec& other : project.drxSprites)
        if (other.name == d.name) line.fail("sprite '" + d.name + "' already listed at " + other.at.where());
    size_t x = pos[2].find('x');
    if (x == std::string::npos) line.fail("size '" + pos[2] + "' must be WIDTHxHEIGHT");
    d.width = line.toInt(pos[2].substr(0, x), "width");
    d.height = line.toInt(pos[2].substr(x + 1), "height");
    if (d.width < 1 || d.height < 1 || d.width > 4000 || d.height > 4000) line.fail("sprite size out of range 1..4000");
    for (size_t i = 3; i < pos.size(); ++i) {
        if (pos[i] == "precise") d.precise = true;
        else line.fail("unknown word '" + pos[i] + "'");
    }
    if (!opt.count("frames") || !opt.count("origin")) line.fail("a drxsprite needs frames=N and origin=X,Y");
    d.frames = line.toInt(opt["frames"], "frames");
    if (d.frames < 1 || d.frames > kMaxFrames) line.fail("a drxsprite holds 1..128 frames");
    std::vector<int> o = IntPair(line, opt["origin"], "origin");
    d.originX = o[0];
    d.originY = o[1];
    int sheet = opt.count("sheet") ? line.toInt(opt["sheet"], "sheet") : 1;
    if (sheet != 1 && sheet != 2) line.fail("sheet must be 1 or 2");
    if (opt.count("scale")) {
        d.scale = line.toInt(opt["scale"], "scale");
        if (d.scale < 1 || d.scale > 8) line.fail("scale must be 1 to 8");
        if (static_cast<long>(d.width) * d.scale > 4000 || static_cast<long>(d.height) * d.scale > 4000)
            line.fail("sprite size times its scale out of range 1..4000");
    }
    // A sprite painted by an earlier one's operations: the same picture, perhaps finer; or,
    // with place=, its shapes set into a picture of another size, and with at=, its motion
    // spread over another count of frames.
    const DrxSpriteSpec* like = nullptr;
    const bool placed = opt.count("place") > 0, resampled = opt.count("at") > 0;
    if ((placed || resampled) && !opt.count("like")) line.fail("place= and at= go with like=");
    Place place;
    if (opt.count("like")) {
        for (const DrxSpriteSpec& other : project.drxSprites)
            if (other.name == opt["like"]) like = &other;
        if (!like) line.fail("like=" + opt["like"] + " names no drxsprite listed before");
        if (like->moved) line.fail("like=" + like->name + " names a copy that is itself placed or resampled");
        if ((!placed && (like->width / like->scale != d.width || like->height / like->scale != d.height)) ||
            (!resampled && like->frames != d.frames))
            line.fail("'" + d.name + "' must have the size and frames of '" + like->name + "' (" +
                      std::to_string(like->width / like->scale) + "x" + std::to_string(like->height / like->scale) +
                      ", " + std::to_string(like->frames) + " frames)");
        if (placed) {
            if (opt.count("scale")) line.fail("place= sets the scale itself; leave out scale=");
            place = ParsePlace(line, opt["place"]);
        }
        d.copied = true;
        d.moved = placed || resampled;
    }
    d.width *= d.scale;
    d.height *= d.scale;
    d.originX *= d.scale;
    d.originY *= d.scale;
    if (opt.count("mask")) {
        if (opt["mask"] != "empty") line.fail("mask may only be 'empty'");
        if (!d.precise) line.fail("mask=empty needs precise");
        d.emptyMask = true;
    }
    const std::string sheetPath = kSheetPaths[sheet - 1];
    size_t index = project.sheets.size();
    for (size_t i = 0; i < project.sheets.size(); ++i)
        if (project.sheets[i].path == sheetPath) index = i;
    if (index == project.sheets.size()) line.fail("declare the sheet " + sheetPath + " before its sprites");
    SheetSpec& s = project.sheets[index];
    d.sheet = index;
    d.firstFrame = s.frames.size();
    for (int k = 0; k < d.frames; ++k) {
        FrameSpec f;
        f.at = line;
        f.name = d.name + "_" + std::to_string(k);
        f.picture.width = d.width;
        f.picture.height = d.height;
        f.picture.place.scale = static_cast<float>(d.scale);
        if (like && placed) f.picture.place = place;
        if (like && resampled) {
            // OTHER's operations as written, evaluated at the place in its motion that this
            // frame's at= names.
            SeqVars own{k, k, d.frames};
            SeqVars v;
            v.at = EvalExpr(Unbraced(opt["at"]), own, line);
            if (!(v.at >= 0 && v.at <= like->frames)) {
                char value[32];
                std::snprintf(value, sizeof value, "%g", v.at);
                line.fail("at= gives " + std::string(value) + " for frame " + std::to_string(k) + ", outside 0.." +
                          std::to_string(like->frames) + " (the frames of '" + like->name + "')");
            }
            v.k = v.i = static_cast<int>(std::floor(v.at));
            v.n = like->frames;
            for (const Line& op : like->ops) f.picture.ops.push_back(Expand(op, v));
        } else if (like) {
            f.picture.ops = project.sheets[like->sheet].frames[like->firstFrame + k].picture.ops;
        }
        if (!s.frameNames.insert(f.name).second) line.fail("frame '" + f.name + "' listed twice");
        s.frames.push_back(std::move(f));
    }
    if (like) d.ops = like->ops;
    project.drxSprites.push_back(d);
}

DrxSpriteData AnalyseDrxSprite(const DrxSpriteSpec& s, const std::vector<std::vector<unsigned char>>& alpha) {
    DrxSpriteData out;
    const int w = s.width, h = s.height;
    const size_t bytes = (static_cast<size_t>(w) * h + 7) / 8;
    int l = w, t = h, r = -1, b = -1;
    auto grow = [&](int x, int y) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
    };
    if (s.precise) {
        for (const std::vector<unsigned char>& a : alpha) {
            std::vector<unsigned char> mask(bytes, 0);
            if (!s.emptyMask)
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        size_t i = static_cast<size_t>(y) * w + x;
                        if (a[i] >= 128) {
                            mask[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
                            grow(x, y);
                        }
                    }
            out.masks.push_back(std::move(mask));
        }
    }
    if (r < 0)  // no solid pixel: the box of everything painted
        for (const std::vector<unsigned char>& a : alpha)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (a[static_cast<size_t>(y) * w + x] > 0) grow(x, y);
    if (r >= 0) {
        out.left = l;
        out.top = t;
        out.right = r;
        out.bottom = b;
    }
    return out;
}

DrxSources MakeDrxSprites(const Project& project, Faces& faces) {
    DrxSources o;
    std::ostringstream h, c, list;
    h << "// Generated by datagen from the drxsprite lines of the manifests; do not edit.\n"
         "#pragma once\n\n#include \"games/Drossifax/SpriteInfo.h\"\n\nnamespace Drossifax {\nnamespace Sprites {\n\n";
    c << "// Generated by datagen from the drxsprite lines of the manifests; do not edit.\n"
         "#include \"DrxSprites.h\"\n\nnamespace Drossifax {\nnamespace Sprites {\n\n";
    list << "# name size frames origin sheet precise box(left,top,right,bottom)\n";
    int totalFrames = 0, precise = 0;
    for (const DrxSpriteSpec& s : project.drxSprites) {
        const SheetSpec& sheet = project.sheets[s.sheet];
        std::vector<std::vector<unsigned char>> alpha;
        for (int k = 0; k < s.frames; ++k) {
            Image img = ToImage(Paint(sheet.frames[s.firstFrame + k].picture, faces));
            std::vector<unsigned char> a(static_cast<size_t>(s.width) * s.height);
            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x) a[static_cast<size_t>(y) * s.width + x] = img.pixel(x, y)[3];
            alpha.push_back(std::move(a));
        }
        DrxSpriteData d = AnalyseDrxSprite(s, alpha);
        totalFrames += s.frames;
        precise += s.precise ? 1 : 0;
        h << "extern SpriteInfo " << s.name << ";\n";
        for (size_t k = 0; k < d.masks.size(); ++k) {
            const std::vector<unsigned char>& m = d.masks[k];
            h << "extern const unsigned char " << s.name << "_" << k << "_mask[" << m.size() << "];\n";
            c << "const unsigned char " << s.name << "_" << k << "_mask[" << m.size() << "] = {";
            for (size_t i = 0; i < m.size(); ++i) c << (i % 32 == 0 ? "\n    " : "") << int(m[i]) << ",";
            c << "\n};\n";
        }
        c << "SpriteInfo " << s.name << " = {" << s.originX << ", " << s.originY << ", " << s.width << ", " << s.height
          << ", " << (s.precise ? 1 : 0) << ", " << d.left << ", " << d.top << ", " << d.right << ", " << d.bottom << ", "
          << s.frames << ",\n    {";
        for (int k = 0; k < s.frames; ++k) c << "\"" << s.name << "_" << k << "\", ";
        c << "},\n    {";
        for (size_t k = 0; k < d.masks.size(); ++k) c << s.name << "_" << k << "_mask, ";
        c << "},\n    {}, {}};\n\n";
        list << s.name << " " << s.width << "x" << s.height << " " << s.frames << " " << s.originX << "," << s.originY
             << " " << (sheet.path == kSheetPaths[1] ? 2 : 1) << " " << (s.precise ? "precise" : "box") << " " << d.left
             << "," << d.top << "," << d.right << "," << d.bottom << "\n";
    }
    h << "\n// Every sprite record, in manifest order.\nextern SpriteInfo* const SpriteInfoEntries[];\n"
         "extern const int SpriteInfoCount;\n\n}  // namespace Sprites\n}  // namespace Drossifax\n";
    c << "SpriteInfo* const SpriteInfoEntries[] = {\n";
    for (const DrxSpriteSpec& s : project.drxSprites) c << "    &" << s.name << ",\n";
    if (project.drxSprites.empty()) c << "    nullptr,\n";
    c << "};\nconst int SpriteInfoCount = " << project.drxSprites.size()
      << ";\n\n}  // namespace Sprites\n}  // namespace Drossifax\n";
    list << "# " << project.drxSprites.size() << " sprites, " << totalFrames << " frames, " << precise << " precise\n";
    o.header = h.str();
    o.source = c.str();
    o.listing = list.str();
    return o;
}

void WriteDrxSprites(const std::string& sourceDir, const std::string& outDir, const std::vector<std::string>& fontDirs) {
    Project project;
    std::vector<std::string> modules;
    if (DIR* d = opendir(sourceDir.c_str())) {
        while (dirent* e = readdir(d)) modules.push_back(e->d_name);
        closedir(d);
    } else {
        throw Error("no source folder " + sourceDir);
    }
    std::sort(modules.begin(), modules.end());
    for (const std::string& m : modules) {
        if (m == "." || m == "..") continue;
        std::string path = sourceDir + "/" + m + "/manifest.txt";
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) project.addManifest(path);
    }
    Faces faces(fontDirs);
    DrxSources s = MakeDrxSprites(project, faces);
    DrxAttackSources a = MakeDrxAttacks(project);
    mkdir(outDir.c_str(), 0777);
    for (const auto& f : {std::make_pair("DrxSprites.h", &s.header), std::make_pair("DrxSprites.cpp", &s.source),
                          std::make_pair("DrxSprites.txt", &s.listing), std::make_pair("DrxAttacks.h", &a.header),
                          std::make_pair("DrxAttacks.cpp", &a.source)}) {
        std::string path = outDir + "/" + f.first;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << *f.second;
        if (!out) throw Error("cannot write " + path);
    }
}

}  // namespace datagen
