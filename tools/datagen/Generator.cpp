/*
 * Builds every file of the data folder and writes it to disk. Generate reads each module's
 * manifest into a Project and turns every texture, font, table, shader and sound entry into one
 * job. Each sprite sheet is planned first and then becomes one job per frame. RunJobs runs the
 * jobs on worker threads, each thread with its own Faces. The outputs are then gathered in entry
 * order into an Output, which rejects a path made twice regardless of case, and package.toc is
 * added over all paths. WriteOutput writes the files, skips unchanged ones, removes stale ones and
 * writes package.toc last; WriteDependencies writes a make-style depfile and a stamp.
 */
#include "Generator.h"

#include "DrxAttacks.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "Bytes.h"
#include "Faces.h"
#include "FontFile.h"
#include "Formats.h"
#include "Manifest.h"
#include "Packer.h"
#include "Painter.h"
#include "Sound.h"

namespace datagen {

namespace {

// stat follows symbolic links, and a path that cannot be stat'ed counts as neither folder nor
// file.
bool IsDir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Returns the names without "." and "..", sorted, so that module order and removal order do not
// depend on readdir order; a folder that cannot be opened yields an empty list.
std::vector<std::string> ListDir(const std::string& dir) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

// Reads the whole file as bytes; a file that cannot be opened is reported through at.fail.
std::string ReadText(const std::string& path, const Line& at) {
    std::ifstream in(path, std::ios::binary);
    if (!in) at.fail("cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// v & (v - 1) clears the lowest set bit, so only a single set bit leaves zero: 64 & 63 = 0 passes,
// 48 & 47 = 32 does not; zero and negatives fail the v > 0 test.
bool IsPow2(int v) { return v > 0 && (v & (v - 1)) == 0; }

// One file a job made, with the manifest line that asked for it.
struct Made {
    std::string path;
    std::vector<uint8_t> bytes;
    Line at;
};

using Out = std::vector<Made>;

void Add(Out& out, const std::string& path, std::vector<uint8_t> bytes, const Line& at) {
    out.push_back({path, std::move(bytes), at});
}

// The files of every job; each path is made once (the data folder's names are matched
// without regard to case).
class Output {
public:
    // The key is the ASCII-lowercased path, so "Textures/A.qztex" and "textures/a.qztex" collide
    // and the error names the first maker's line; files_ keeps the original spelling, and its map
    // order is the order later given to package.toc.
    void add(Made m) {
        std::string key = Lower(m.path);
        auto it = made_.find(key);
        if (it != made_.end()) m.at.fail(m.path + " is already made by " + it->second);
        made_[key] = m.at.where();
        files_[m.path] = std::move(m.bytes);
    }
    std::map<std::string, std::vector<uint8_t>>& files() { return files_; }

private:
    static std::string Lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }
    std::map<std::string, std::vector<uint8_t>> files_;
    std::map<std::string, std::string> made_;
};

// Plain textures have no section table; format and mip levels keep the TextureParams defaults.
void MakeTexture(const TextureSpec& t, Faces& faces, Out& out) {
    Image img = ToImage(Paint(t.picture, faces));
    TextureParams p;
    p.filter = t.filter;
    p.wrap = t.wrap;
    Add(out, t.path, WriteQzTex(img, p, {}), t.at);
}

// A sheet on its way: the places of its frames (found before anything is painted, so
// that a sheet that overflows fails at once), their pictures as the workers paint them,
// and the sheet's files once the last picture is in.
struct SheetWork {
    const SheetSpec* spec = nullptr;
    std::vector<SheetFrame> frames;
    int width = 0, height = 0;
    std::vector<Image> pictures;
    std::atomic<size_t> left{0};  // pictures still to paint
    Out out;
};

// Each frame occupies a cell 2 * kSheetPad larger on each axis: a 30x20 frame takes a 34x24 cell
// and sits 2 pixels in from the cell's corner.
const int kSheetPad = 2;  // pixels of a frame's own edge repeated around it

// Runs on the main thread before any job starts. It fixes every frame's place and the sheet size,
// and sets left to the frame count so that the last PaintFrame knows to finish the sheet.
void PlanSheet(SheetWork& w) {
    const SheetSpec& s = *w.spec;
    if (s.frames.empty()) s.at.fail("sheet " + s.path + " has no frames");
    if (s.tile) {
        // One picture that repeats: it is the whole texture, with no border.
        const FrameSpec& f = s.frames[0];
        if (s.frames.size() != 1) s.at.fail("a tile sheet holds exactly one frame");
        if (!IsPow2(f.picture.width) || !IsPow2(f.picture.height))
            f.at.fail("a tile frame must have power-of-two sides");
        w.frames.push_back({f.name, 0, 0, f.picture.width, f.picture.height, f.offsetX, f.offsetY});
        w.width = f.picture.width;
        w.height = f.picture.height;
    } else {
        std::vector<PackItem> cells;
        for (const FrameSpec& f : s.frames)
            cells.push_back({f.picture.width + 2 * kSheetPad, f.picture.height + 2 * kSheetPad});
        PackResult r;
        // A Pack error is replaced by a message that names the sheet, its frame count and the
        // 4096x4096 limit.
        try {
            r = Pack(cells);
        } catch (const Error&) {
            s.at.fail("sheet " + s.path + " overflows: its " + std::to_string(s.frames.size()) +
                      " frames do not fit into one texture of 4096x4096");
        }
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const FrameSpec& f = s.frames[i];
            // A cell placed at (100, 0) puts its frame at (102, 2).
            w.frames.push_back({f.name, cells[i].x + kSheetPad, cells[i].y + kSheetPad, f.picture.width,
                                f.picture.height, f.offsetX, f.offsetY});
        }
        w.width = r.width;
        w.height = r.height;
    }
    // The slots are created up front, so each worker writes only its own index and no lock is
    // needed.
    w.pictures.resize(s.frames.size());
    w.left = s.frames.size();
}

// Packs the painted pictures into the sheet's texture and writes both files.
void FinishSheet(SheetWork& w) {
    const SheetSpec& s = *w.spec;
    Image atlas;
    if (s.tile) {
        atlas = std::move(w.pictures[0]);
    } else {
        atlas = Image(w.width, w.height);
        // The pad passed to paste is the border repeated around each frame, inside the cell
        // reserved for it.
        for (size_t i = 0; i < w.frames.size(); ++i) atlas.paste(w.pictures[i], w.frames[i].x, w.frames[i].y, kSheetPad);
    }
    // Drops the frame pictures before encoding, since only the atlas is needed from here on.
    w.pictures.clear();
    w.pictures.shrink_to_fit();
    // The texture's own section table holds names of up to 31 characters; a frame with a
    // longer name is found through the sheet only.
    std::vector<Section> sections;
    for (const SheetFrame& f : w.frames)
        if (f.name.size() <= 31) sections.push_back({f.name, f.x, f.y, f.width, f.height});
    TextureParams p;
    p.filter = s.filter;
    p.wrap = s.wrap;
    std::vector<uint8_t> tex;
    try {
        // An encoding error is reported against the sheet's manifest line.
        tex = WriteQzTex(atlas, p, sections);
    } catch (const Error& e) {
        s.at.fail(e.what());
    }
    // Both files go into the sheet's own Out, which is emitted at the sheet's place in entry
    // order.
    Add(w.out, "Textures/" + s.texture, std::move(tex), s.at);
    Add(w.out, s.path, WriteSpriteSheet(s.texture, w.frames), s.at);
}

// Paints one frame; the worker that paints a sheet's last frame finishes the sheet.
void PaintFrame(SheetWork& w, size_t k, Faces& faces) {
    w.pictures[k] = ToImage(Paint(w.spec->frames[k].picture, faces));
    // The decrement is atomic, so exactly one worker sees zero.
    if (--w.left == 0) FinishSheet(w);
}

// Keys are limited to 31 bytes. Values are limited to 127 for Text, 47 for Names and 1000000
// otherwise. When the key is empty, the error quotes the value instead.
void MakeTable(const TableSpec& t, Out& out) {
    for (const auto& e : t.entries) {
        if (e.first.size() > 31) t.at.fail(t.path + ": key '" + e.first + "' is longer than 31 characters");
        size_t limit = t.kind == TableKind::Text ? 127 : t.kind == TableKind::Names ? 47 : 1000000;
        if (e.second.size() > limit)
            t.at.fail(t.path + ": text of '" + (e.first.empty() ? e.second : e.first) + "' is longer than " +
                      std::to_string(limit) + " bytes");
    }
    if (t.kind == TableKind::Text) {
        Add(out, t.path, WriteLocalisation(t.entries), t.at);
    } else if (t.kind == TableKind::Names) {
        std::vector<std::string> names;
        // A names table keeps only the values, in manifest order; the keys are dropped.
        for (const auto& e : t.entries) names.push_back(e.second);
        Add(out, t.path, WriteNames(names), t.at);
    } else {
        Add(out, t.path, WriteStringTable(t.entries), t.at);
    }
}

// All the checks are plain substring searches of the source text. Any occurrence of "#version",
// even in a comment, is rejected.
void MakeShader(const ShaderSpec& s, Out& out) {
    if (s.variants.empty()) s.at.fail("shader " + s.path + " has no variant");
    std::string source = ReadText(s.sourceFile, s.at);
    if (source.find("#version") != std::string::npos)
        s.at.fail(s.sourceFile + ": the effect text carries no #version line (the renderer adds it)");
    std::vector<ShaderVariant> variants;
    for (const VariantSpec& v : s.variants) {
        if (v.name.size() > 31) v.at.fail("variant name longer than 31 characters");
        if (v.vertexEntry.size() > 31 || v.pixelEntry.size() > 31) v.at.fail("entry names are at most 31 characters");
        // Each entry must appear literally as "vec4 NAME()", with exactly that spacing and no
        // parameters.
        for (const std::string& entry : {v.vertexEntry, v.pixelEntry})
            if (source.find("vec4 " + entry + "()") == std::string::npos)
                v.at.fail(s.sourceFile + " has no entry function 'vec4 " + entry + "()'");
        variants.push_back({v.name, v.vertexEntry, v.pixelEntry, v.texCoords, v.colors, v.blendIndices, v.flag,
                            v.pointLights, v.spotLights, v.dirLights});
    }
    std::vector<ShaderSampler> samplers;
    for (const SamplerSpec& sm : s.samplers) {
        if (sm.name.size() > 31 || sm.usage.size() > 31) sm.at.fail("sampler name and usage are at most 31 characters");
        // A substring match, so a longer sampler name that starts with this one also satisfies the
        // check.
        if (source.find("sampler2D " + sm.name) == std::string::npos)
            sm.at.fail(s.sourceFile + " declares no 'sampler2D " + sm.name + "'");
        samplers.push_back({sm.name, sm.usage, sm.texMatrix});
    }
    Add(out, s.path, WriteShader(source, variants, samplers), s.at);
}

// Only encoding errors are converted to the entry's line here; Synthesise is called outside the
// try.
void MakeSound(const SoundSpec& s, Out& out) {
    std::vector<float> samples = Synthesise(s);
    try {
        Add(out, s.path, EncodeSound(samples, s.path), s.at);
    } catch (const Error& e) {
        s.at.fail(e.what());
    }
}

// Creates each prefix that ends before a '/'. The search starts at 1, so the leading '/' of an
// absolute path is skipped. For example, "out/Textures/ui" makes "out", "out/Textures", then the
// full path. Re-checking IsDir after a failed mkdir tolerates a folder that appeared in the
// meantime.
void MakeDirs(const std::string& path) {
    size_t pos = 0;
    while ((pos = path.find('/', pos + 1)) != std::string::npos) {
        std::string d = path.substr(0, pos);
        if (!d.empty() && !IsDir(d) && mkdir(d.c_str(), 0755) != 0 && !IsDir(d))
            throw Error("cannot create folder " + d);
    }
    if (!IsDir(path) && mkdir(path.c_str(), 0755) != 0 && !IsDir(path))
        throw Error("cannot create folder " + path);
}

bool SameContent(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file counts as different, so it gets written.
    if (!in) return false;
    std::vector<uint8_t> have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return have == bytes;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (SameContent(path, bytes)) return;  // keeps the file's time when nothing changed
    // Writing to a temporary file and renaming it means the target holds either the old or the new
    // content in full; on any failure the temporary file is deleted.
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw Error("cannot create " + tmp);
    size_t n = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    bool ok = n == bytes.size() && std::fflush(f) == 0;
    // fclose runs even after a failed write, and its result is combined with the earlier checks.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw Error("cannot write " + path);
    }
}

// Removes files under `dir` that are not in `keep` (relative paths), then empty folders.
void RemoveStale(const std::string& dir, const std::string& rel, const std::set<std::string>& keep) {
    for (const std::string& n : ListDir(dir)) {
        std::string path = dir + "/" + n, r = rel.empty() ? n : rel + "/" + n;
        if (IsDir(path)) {
            RemoveStale(path, r, keep);
            if (ListDir(path).empty()) rmdir(path.c_str());
        } else if (!keep.count(r)) {
            std::remove(path.c_str());
        }
    }
}

}  // namespace

namespace {

// The folder under data-src whose manifest holds `at`.
std::string ModuleOf(const Line& at) {
    size_t end = at.file.rfind('/');
    if (end == std::string::npos) return "";
    size_t begin = at.file.rfind('/', end - 1);
    begin = begin == std::string::npos || end == 0 ? 0 : begin + 1;
    return at.file.substr(begin, end - begin);
}

// One entry to make: run by any worker, its files added to the folder in entry order.
struct Job {
    const Line* at = nullptr;
    std::function<void(Faces&, Out&)> run;
    Out out;
    double seconds = 0;
    std::string error;
};

// Runs the jobs on `workers` threads, each with its own typefaces. Jobs are taken in
// order; after a failure no later job starts, so the first failure in order is the one
// reported whatever the timing.
void RunJobs(std::deque<Job>& jobs, int workers, const std::vector<std::string>& fontDirs,
             std::set<std::string>* fontFiles) {
    std::atomic<size_t> next{0};
    // jobs.size() means no job has failed yet.
    std::atomic<size_t> firstFailed{jobs.size()};
    std::mutex mutex;  // guards fontFiles and failure
    std::string failure;
    auto work = [&]() {
        try {
            Faces faces(fontDirs);
            for (;;) {
                size_t i = next++;
                // Jobs after the lowest failed index are never started, but earlier ones still
                // run, so a failure at a lower index can still be found.
                if (i >= jobs.size() || i > firstFailed) break;
                Job& job = jobs[i];
                auto start = std::chrono::steady_clock::now();
                try {
                    job.run(faces, job.out);
                } catch (const std::exception& e) {
                    job.error = e.what();
                    size_t seen = firstFailed;
                    // Lowers firstFailed to i only when i is smaller; on a lost race
                    // compare_exchange_weak reloads seen and the loop retries.
                    while (i < seen && !firstFailed.compare_exchange_weak(seen, i)) {
                    }
                }
                job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            // The font files each worker opened are merged into the caller's set under the lock.
            std::lock_guard<std::mutex> lock(mutex);
            fontFiles->insert(faces.files().begin(), faces.files().end());
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(mutex);
            failure = e.what();  // typefaces failed to start
            firstFailed = 0;
        }
    };
    // The calling thread counts as one worker: 8 workers and 3 jobs give 2 spawned threads plus
    // the caller, and no jobs still gives 1.
    int n = std::max(1, std::min(workers, static_cast<int>(jobs.size())));
    std::vector<std::thread> threads;
    for (int t = 1; t < n; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    if (!failure.empty()) throw Error(failure);
    // A typeface failure is reported first; otherwise the error of the lowest-numbered failed job
    // is thrown, whatever order the threads finished in.
    for (const Job& job : jobs)
        if (!job.error.empty()) throw Error(job.error);
}

}  // namespace

Generated Generate(const Options& o) {
    Project project;
    Generated result;
    if (!IsDir(o.sourceDir)) throw Error("no source folder " + o.sourceDir);
    std::map<std::string, size_t> moduleIndex;
    // Modules follow the sorted folder order; folders without a manifest.txt are skipped.
    for (const std::string& module : ListDir(o.sourceDir)) {
        std::string m = o.sourceDir + "/" + module + "/manifest.txt";
        if (!IsFile(m)) continue;
        project.addManifest(m);
        moduleIndex[module] = result.modules.size();
        result.modules.push_back({module, 0, 0, 0});
        result.inputs.push_back(m);
    }
    if (result.modules.empty()) throw Error("no manifest.txt in any folder of " + o.sourceDir);
    CheckDrxAttacks(project);
    for (const ShaderSpec& s : project.shaders) result.inputs.push_back(s.sourceFile);

    // The files come out entry by entry in this order, whichever worker made them.
    std::deque<Job> jobs;
    // Each entry points to the Out whose files it emits. A sheet has one entry but one job per
    // frame, so entries and jobs do not line up one to one.
    std::vector<std::pair<const Line*, Out*>> entries;
    // jobs is a deque, so the returned reference and the &j.out stored in entries stay valid as
    // more jobs are appended; sheets is a deque for the same reason.
    auto job = [&](const Line& at, std::function<void(Faces&, Out&)> run) -> Job& {
        jobs.emplace_back();
        jobs.back().at = &at;
        jobs.back().run = std::move(run);
        return jobs.back();
    };
    auto entry = [&](const Line& at, std::function<void(Faces&, Out&)> run) {
        Job& j = job(at, std::move(run));
        entries.push_back({&at, &j.out});
    };
    // The lambdas hold references into project, which outlives RunJobs.
    for (const TextureSpec& t : project.textures) entry(t.at, [&t](Faces& f, Out& out) { MakeTexture(t, f, out); });
    std::deque<SheetWork> sheets;
    for (const SheetSpec& s : project.sheets) {
        sheets.emplace_back();
        SheetWork& w = sheets.back();
        w.spec = &s;
        // Planning happens before any job runs, so a sheet that overflows fails before anything is
        // painted.
        PlanSheet(w);
        entries.push_back({&s.at, &w.out});
        for (size_t k = 0; k < s.frames.size(); ++k)
            job(s.frames[k].at, [&w, k](Faces& f, Out&) { PaintFrame(w, k, f); });
    }
    for (const FontSpec& fs : project.fonts)
        entry(fs.at, [&fs](Faces& f, Out& out) { Add(out, fs.path, WriteFont(fs, f), fs.at); });
    for (const TableSpec& t : project.tables) entry(t.at, [&t](Faces&, Out& out) { MakeTable(t, out); });
    for (const ShaderSpec& s : project.shaders) entry(s.at, [&s](Faces&, Out& out) { MakeShader(s, out); });
    for (const SoundSpec& s : project.sounds) entry(s.at, [&s](Faces&, Out& out) { MakeSound(s, out); });
    std::set<std::string> fontFiles;
    RunJobs(jobs, o.jobs, o.fontDirs, &fontFiles);
    result.inputs.insert(result.inputs.end(), fontFiles.begin(), fontFiles.end());
    std::set<std::string> seen;
    // Removes repeated inputs while keeping the first occurrence of each and the original order.
    result.inputs.erase(std::remove_if(result.inputs.begin(), result.inputs.end(),
                                       [&](const std::string& in) { return !seen.insert(in).second; }),
                        result.inputs.end());

    auto moduleOf = [&](const Line& at) -> ModuleSummary* {
        auto it = moduleIndex.find(ModuleOf(at));
        return it == moduleIndex.end() ? nullptr : &result.modules[it->second];
    };
    // Every job's time counts toward its module, including the frame jobs of sheets.
    for (const Job& j : jobs)
        if (ModuleSummary* m = moduleOf(*j.at)) m->seconds += j.seconds;
    Output out;
    // Files are added in entry order (textures, sheets, fonts, tables, shaders, sounds), so a
    // duplicate is reported against the later entry regardless of thread timing.
    for (auto& e : entries) {
        ModuleSummary* m = moduleOf(*e.first);
        for (Made& made : *e.second) {
            if (m) {
                m->files += 1;
                m->bytes += made.bytes.size();
            }
            out.add(std::move(made));
        }
    }

    std::vector<std::string> paths;
    // Paths come out of the map in sorted byte order; package.toc is not yet among them.
    for (const auto& kv : out.files()) paths.push_back(kv.first);
    Line toc;
    toc.file = "package.toc";
    // Added through Output, so a generated file named package.toc in any letter case is reported
    // as a duplicate.
    out.add({"package.toc", WritePackageToc(paths), toc});
    result.files = std::move(out.files());
    return result;
}

std::string DependencyFile(const std::string& target, const std::vector<std::string>& inputs) {
    auto escape = [](const std::string& path) {
        std::string e;
        for (char c : path) {
            if (c == ' ' || c == '#' || c == '\\') e += '\\';
            if (c == '$') e += '$';
            e += c;
        }
        return e;
    };
    std::string text = escape(target) + ":";
    // Each input goes on its own continuation line after the target.
    for (const std::string& in : inputs) text += " \\\n  " + escape(in);
    return text + "\n";
}

void WriteDependencies(const std::string& depfile, const std::string& stamp, const std::vector<std::string>& inputs) {
    std::string text = DependencyFile(stamp, inputs);
    WriteFile(depfile, std::vector<uint8_t>(text.begin(), text.end()));
    // Truncates the stamp to empty on every call, which updates its modification time.
    FILE* f = std::fopen(stamp.c_str(), "wb");
    if (!f || std::fclose(f) != 0) throw Error("cannot write " + stamp);
}

void WriteOutput(const std::string& dir, const std::map<std::string, std::vector<uint8_t>>& files) {
    // Only a folder this program made (it holds a package.toc) or an empty one is cleaned.
    bool ours = !IsDir(dir) || ListDir(dir).empty() || IsFile(dir + "/package.toc");
    if (!ours) throw Error(dir + " exists and is not a generated data folder; refusing to write into it");
    MakeDirs(dir);
    std::set<std::string> keep;
    for (const auto& kv : files) keep.insert(kv.first);
    // Stale files are removed before new ones are written.
    RemoveStale(dir, "", keep);
    for (const auto& kv : files) {
        if (kv.first == "package.toc") continue;
        std::string path = dir + "/" + kv.first;
        // Creates the file's parent folder, for example "dir/Textures" for
        // "dir/Textures/ui.qztex".
        MakeDirs(path.substr(0, path.rfind('/')));
        WriteFile(path, kv.second);
    }
    // Writing package.toc last means it only changes once every listed file is in place; files.at
    // throws if the map holds no package.toc.
    WriteFile(dir + "/package.toc", files.at("package.toc"));
}

}  // namespace datagen
