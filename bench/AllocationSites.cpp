#include "AllocationSites.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "HeapCounter.h"

namespace bench {
namespace {

constexpr int kDepth = 32;
constexpr size_t kSlots = 8192;  // distinct stacks kept; more are counted as "other"

struct Site {
    uint64_t hash = 0;
    uint64_t count = 0;
    uint64_t bytes = 0;
    int depth = 0;
    void* frames[kDepth];
};

// Static and fixed: the hook runs inside operator new and must not allocate.
Site g_sites[kSlots];
uint64_t g_other = 0;
thread_local bool t_inHook = false;

void Record(std::size_t size) {
    if (t_inHook) return;
    t_inHook = true;
    void* frames[kDepth];
    const int depth = backtrace(frames, kDepth);
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < depth; ++i) h = (h ^ reinterpret_cast<uintptr_t>(frames[i])) * 1099511628211ull;
    if (h == 0) h = 1;
    size_t slot = h % kSlots;
    for (size_t probe = 0;; ++probe, slot = (slot + 1) % kSlots) {
        Site& s = g_sites[slot];
        if (s.hash == h) {
            ++s.count;
            s.bytes += size;
            break;
        }
        if (s.hash == 0) {
            s.hash = h;
            s.count = 1;
            s.bytes = size;
            s.depth = depth;
            std::memcpy(s.frames, frames, sizeof(void*) * static_cast<size_t>(depth));
            break;
        }
        if (probe > kSlots / 2) {
            ++g_other;
            break;
        }
    }
    t_inHook = false;
}

struct Symbol {
    std::string function;
    std::string where;
};

// Names each address through addr2line, one run per object file (the executable and the
// shared libraries). Return addresses point past the call: one byte back lands inside it.
std::map<void*, Symbol> Symbolize(const std::vector<void*>& addresses) {
    std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byFile;
    for (void* a : addresses) {
        Dl_info info{};
        if (!dladdr(a, &info) || !info.dli_fname) continue;
        const uintptr_t offset = reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1;
        std::string file = info.dli_fname;
        if (file.empty() || file.find('/') == std::string::npos) file = "/proc/self/exe";
        byFile[file].emplace_back(a, offset);
    }
    std::map<void*, Symbol> out;
    for (const auto& [file, list] : byFile) {
        constexpr size_t kBatch = 200;  // keeps the command line short
        for (size_t begin = 0; begin < list.size(); begin += kBatch) {
            const size_t end = std::min(list.size(), begin + kBatch);
            std::string cmd = "addr2line -C -f -e '" + file + "'";
            char hex[32];
            for (size_t i = begin; i < end; ++i) {
                std::snprintf(hex, sizeof hex, " 0x%lx", static_cast<unsigned long>(list[i].second));
                cmd += hex;
            }
            std::FILE* p = popen(cmd.c_str(), "r");
            if (!p) continue;
            char line[4096];
            for (size_t i = begin; i < end; ++i) {
                Symbol s;
                if (!std::fgets(line, sizeof line, p)) break;
                s.function.assign(line, std::strcspn(line, "\n"));
                if (!std::fgets(line, sizeof line, p)) break;
                s.where.assign(line, std::strcspn(line, "\n"));
                if (const size_t slash = s.where.rfind('/'); slash != std::string::npos) s.where.erase(0, slash + 1);
                out[list[i].first] = std::move(s);
            }
            pclose(p);
        }
    }
    return out;
}

// Frames that only say how the memory was asked for, not who asked.
bool IsPlumbing(const std::string& f) {
    static const char* const kPrefixes[] = {"bench::", "operator new", "std::", "__gnu_cxx::", "void std::",
                                            "(anonymous namespace)::Allocate", "(anonymous namespace)::Record",
                                            "backtrace", "malloc"};
    for (const char* p : kPrefixes)
        if (f.rfind(p, 0) == 0) return true;
    return f == "??";
}

// A function's name without its template arguments and parameters ("f<>()"), so that
// coroutine bodies and library types stay readable on one line.
std::string Shorten(const std::string& name) {
    static const std::string kKeep[] = {"(anonymous namespace)", "operator()", "[clone .actor]"};
    std::string out;
    int depth = 0;
    for (size_t i = 0; i < name.size();) {
        bool kept = false;
        for (const std::string& k : kKeep)
            if (depth == 0 && name.compare(i, k.size(), k) == 0) {
                out += k;
                i += k.size();
                kept = true;
                break;
            }
        if (kept) continue;
        const char c = name[i++];
        if (c == '<' || c == '(') {
            if (depth++ == 0) out += c;
        } else if (c == '>' || c == ')') {
            if (depth > 0 && --depth == 0) out += c;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool AllocationSites::Enabled() { return std::getenv("SLOPESIDE_ALLOC_SITES") != nullptr; }

void AllocationSites::Start() {
    if (!Enabled()) return;
    static const bool primed = [] {
        void* prime[4];
        return backtrace(prime, 4) > 0;  // the first call loads the unwinder, which allocates
    }();
    (void)primed;
    SetAllocationHook(&Record);
}

void AllocationSites::Stop() { SetAllocationHook(nullptr); }

void AllocationSites::Report(std::FILE* out, double frames) {
    if (!Enabled()) return;
    Stop();
    int top = std::atoi(std::getenv("SLOPESIDE_ALLOC_SITES"));
    if (top <= 0) top = 20;
    std::vector<const Site*> sites;
    uint64_t total = g_other;
    for (const Site& s : g_sites)
        if (s.hash) {
            sites.push_back(&s);
            total += s.count;
        }
    std::sort(sites.begin(), sites.end(), [](const Site* a, const Site* b) { return a->count > b->count; });
    std::vector<void*> addresses;
    for (const Site* s : sites) addresses.insert(addresses.end(), s->frames, s->frames + s->depth);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    const std::map<void*, Symbol> names = Symbolize(addresses);

    const double perFrame = frames > 0 ? 1.0 / frames : 1.0;
    // First by the function that asked (the first frame that is not allocation plumbing),
    // then the stacks themselves.
    auto caller = [&](const Site& s, int& at) -> std::string {
        for (at = 0; at < s.depth; ++at) {
            const auto it = names.find(s.frames[at]);
            if (it != names.end() && !IsPlumbing(it->second.function)) return Shorten(it->second.function);
        }
        return "??";
    };
    std::map<std::string, uint64_t> byCaller;
    for (const Site* s : sites) {
        int at = 0;
        byCaller[caller(*s, at)] += s->count;
    }
    std::vector<std::pair<std::string, uint64_t>> callers(byCaller.begin(), byCaller.end());
    std::sort(callers.begin(), callers.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (callers.size() > static_cast<size_t>(top)) callers.resize(static_cast<size_t>(top));
    std::fprintf(out, "allocation sites: %.3f a frame in all (%llu in %.0f frames); the top %zu callers:\n",
                 static_cast<double>(total) * perFrame, static_cast<unsigned long long>(total), frames, callers.size());
    for (const auto& [name, count] : callers)
        std::fprintf(out, "  %8.3f a frame  %s\n", static_cast<double>(count) * perFrame, name.c_str());
    if (sites.size() > static_cast<size_t>(top)) sites.resize(static_cast<size_t>(top));
    std::fprintf(out, "the top %zu stacks:\n", sites.size());
    for (const Site* s : sites) {
        std::fprintf(out, "  %8.3f a frame, %6.0f B each\n", static_cast<double>(s->count) * perFrame,
                     static_cast<double>(s->bytes) / static_cast<double>(s->count));
        int shown = 0;
        for (int i = 0; i < s->depth && shown < 8; ++i) {
            const auto it = names.find(s->frames[i]);
            if (it == names.end() || IsPlumbing(it->second.function)) continue;
            std::fprintf(out, "      %s  %s\n", Shorten(it->second.function).c_str(), it->second.where.c_str());
            ++shown;
        }
    }
    if (g_other) std::fprintf(out, "  (%llu allocations from stacks past the table)\n", static_cast<unsigned long long>(g_other));
    for (Site& s : g_sites) s = Site{};
    g_other = 0;
}

}  // namespace bench
