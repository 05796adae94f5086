/*
 * Collects call stacks from the hooks that HeapCounter calls in operator new and delete, and turns
 * them into printed lists of callers. Record counts allocations by stack in g_sites; RecordLive
 * keeps the bytes still held by stack in g_liveSites and finds a released block's stack through
 * g_blocks. While recording, just raw return addresses are stored. The reports take their hook out
 * first, then resolve the addresses through NamedChains and Symbolize, drop the IsPlumbing frames
 * and group what is left by caller.
 */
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

// Deeper stacks are cut to their innermost 32 frames, so stacks that differ further out share one
// site.
constexpr int kDepth = 32;
constexpr size_t kSlots = 8192;  // distinct stacks kept; more are counted as "other"

// One distinct stack with its totals. Just the first `depth` entries of frames are meaningful.
struct Site {
    uint64_t hash = 0;
    uint64_t count = 0;
    uint64_t bytes = 0;
    int depth = 0;
    void* frames[kDepth];
};

// Static and fixed: the hook runs inside operator new and must not allocate.
Site g_sites[kSlots];
// Allocations that found no slot in g_sites. Report adds them to the total, so the figure per
// frame stays complete.
uint64_t g_other = 0;
// Set while this thread is inside either hook: an allocation made by the hook itself then returns
// at once instead of recursing.
thread_local bool t_inHook = false;

// A stack's key in the site tables (FNV-1a over the return addresses; 0 marks a free slot).
uint64_t StackHash(void* const* frames, int depth) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < depth; ++i) h = (h ^ reinterpret_cast<uintptr_t>(frames[i])) * 1099511628211ull;
    // A stack hashing to 0 would leave its slot looking free, and the next stack would overwrite
    // it.
    return h == 0 ? 1 : h;
}

// Finds the stack's slot by linear probing from its hash and adds one allocation of `size` bytes,
// or claims the first free slot on the way.
void Record(std::size_t size) {
    if (t_inHook) return;
    t_inHook = true;
    void* frames[kDepth];
    const int depth = backtrace(frames, kDepth);
    const uint64_t h = StackHash(frames, depth);
    size_t slot = h % kSlots;
    for (size_t probe = 0;; ++probe, slot = (slot + 1) % kSlots) {
        Site& s = g_sites[slot];
        // Equal hashes count as equal stacks; the frames themselves are not compared.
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
        // Bounds the time spent in a full table: the search gives up at probe 4097, just past half
        // of the 8192 slots.
        if (probe > kSlots / 2) {
            ++g_other;
            break;
        }
    }
    t_inHook = false;
}

// Live bytes by stack (SLOPESIDE_HEAP_SITES): every allocation between StartLive and StopLive
// records its stack; a release of such a block takes its bytes off again. The blocks sit in an
// open-addressed table by address (released ones leave a tombstone), mapped at the first start.
Site g_liveSites[kSlots];
// An entry of the block table. A null p was never used and ends a search; kTomb was released and
// lets it go on. `site` indexes g_liveSites, and `size` repeats what was added there, so that a
// release takes off the same amount.
struct LiveBlock {
    void* p;
    uint32_t site;
    uint32_t size;
};
constexpr size_t kLiveBlocks = size_t{1} << 23;
LiveBlock* g_blocks = nullptr;
// No heap block has address 1, so the mark cannot be mistaken for one.
void* const kTomb = reinterpret_cast<void*>(1);

// Multiplicative hashing: the top 23 bits of the product pick the slot, since the low bits of
// aligned addresses hardly vary. The 23 must match the shift in kLiveBlocks, or slots fall outside
// the table or stay unused.
size_t SlotOf(void* p) { return (reinterpret_cast<uintptr_t>(p) * 11400714819323198485ull) >> (64 - 23); }

// On allocation, finds or claims the stack's site, adds the bytes and enters the block; on
// release, looks the block up by address and undoes both. The `size` passed with a release is not
// used.
void RecordLive(void* p, std::size_t size, bool allocated) {
    if (t_inHook) return;
    t_inHook = true;
    if (allocated) {
        void* frames[kDepth];
        const int depth = backtrace(frames, kDepth);
        const uint64_t h = StackHash(frames, depth);
        size_t slot = h % kSlots;
        for (size_t probe = 0;; ++probe, slot = (slot + 1) % kSlots) {
            Site& s = g_liveSites[slot];
            if (s.hash == h) break;
            if (s.hash == 0) {
                s.hash = h;
                s.depth = depth;
                std::memcpy(s.frames, frames, sizeof(void*) * static_cast<size_t>(depth));
                break;
            }
            // kSlots stands for "no site": such a block is neither added nor entered, so its later
            // release changes nothing either.
            if (probe > kSlots / 2) { slot = kSlots; break; }
        }
        if (slot < kSlots) {
            g_liveSites[slot].count++;
            g_liveSites[slot].bytes += size;
            for (size_t b = SlotOf(p);; b = (b + 1) & (kLiveBlocks - 1))
                if (g_blocks[b].p == nullptr || g_blocks[b].p == kTomb) {
                    g_blocks[b] = {p, static_cast<uint32_t>(slot), static_cast<uint32_t>(size)};
                    break;
                }
        }
    } else {
        for (size_t b = SlotOf(p);; b = (b + 1) & (kLiveBlocks - 1)) {
            // A block that was not recorded, such as one allocated before StartLive, ends here at
            // the first unused slot.
            if (g_blocks[b].p == nullptr) break;
            if (g_blocks[b].p == p) {
                Site& s = g_liveSites[g_blocks[b].site];
                s.count--;
                s.bytes -= g_blocks[b].size;
                // Setting the slot back to null would cut the search for blocks that had probed
                // past it.
                g_blocks[b].p = kTomb;
                break;
            }
        }
    }
    t_inHook = false;
}

// One function at an address: its demangled name, and its source file and line without the
// directory.
struct Symbol {
    std::string function;
    std::string where;
};

// Names each address through addr2line, one run per object file (the executable and the
// shared libraries): the functions inlined there, innermost first. Return addresses point
// past the call: one byte back lands inside it.
std::map<void*, std::vector<Symbol>> Symbolize(const std::vector<void*>& addresses) {
    std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byFile;
    for (void* a : addresses) {
        Dl_info info{};
        // Addresses that belong to no loaded object get no entry in the result, and NamedChains
        // passes over them.
        if (!dladdr(a, &info) || !info.dli_fname) continue;
        // addr2line wants offsets within the file, not run-time addresses. For example,
        // 0x555555558100 in an object loaded at 0x555555554000 becomes 0x40ff.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1;
        std::string file = info.dli_fname;
        if (file.empty() || file.find('/') == std::string::npos) file = "/proc/self/exe";
        byFile[file].emplace_back(a, offset);
    }
    std::map<void*, std::vector<Symbol>> out;
    for (const auto& [file, list] : byFile) {
        constexpr size_t kBatch = 200;  // keeps the command line short
        // 450 addresses of one file take three runs, of 200, 200 and 50.
        for (size_t begin = 0; begin < list.size(); begin += kBatch) {
            const size_t end = std::min(list.size(), begin + kBatch);
            // -a prints each address before its functions, which tells the groups apart.
            std::string cmd = "addr2line -a -i -C -f -e '" + file + "'";
            char hex[32];
            for (size_t i = begin; i < end; ++i) {
                std::snprintf(hex, sizeof hex, " 0x%lx", static_cast<unsigned long>(list[i].second));
                cmd += hex;
            }
            std::FILE* p = popen(cmd.c_str(), "r");
            // Without a process the batch just stays unnamed.
            if (!p) continue;
            // Lines of any length: some template names run to many kilobytes.
            char* line = nullptr;
            size_t capacity = 0;
            auto next = [&](std::string& text) {
                const ssize_t n = getline(&line, &capacity, p);
                if (n < 0) return false;
                text.assign(line, std::strcspn(line, "\n"));
                return true;
            };
            // Stands one before the batch, as each address line advances it first. For begin 0 it
            // wraps to the largest size_t, and the first ++i brings it back to 0.
            size_t i = begin - 1;
            std::vector<Symbol>* chain = nullptr;
            std::string text;
            while (next(text)) {
                // An address line opens the next group. The groups come in the order of the
                // arguments, so counting them is enough to match each to its entry in list.
                if (text.rfind("0x", 0) == 0) {
                    if (++i >= end) break;
                    chain = &out[list[i].first];
                    continue;
                }
                if (!chain) continue;
                Symbol sym;
                sym.function = std::move(text);
                // Behind an address line the output comes in pairs: the function, then its file
                // and line.
                if (!next(sym.where)) break;
                // "/src/game/Foo.cpp:12" becomes "Foo.cpp:12"; the file prefixes in IsPlumbing
                // rely on this.
                if (const size_t slash = sym.where.rfind('/'); slash != std::string::npos) sym.where.erase(0, slash + 1);
                chain->push_back(std::move(sym));
            }
            // getline grows this one buffer with malloc and reuses it for every line, so it is
            // freed once, after the last.
            std::free(line);
            pclose(p);
        }
    }
    return out;
}

// A function's name without its template arguments and parameters ("f<>()"), so that
// coroutine bodies and library types stay readable on one line.
std::string Shorten(const std::string& name) {
    // Copied whole when met outside brackets; otherwise "(anonymous namespace)::f(int)" would lose
    // the words in its first pair.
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
            // Just the outermost pair is written: "f<g<int>>(x)" goes to depth 2 inside g and
            // comes out as "f<>()".
            if (depth++ == 0) out += c;
        } else if (c == '>' || c == ')') {
            // A closing bracket without an opening one is dropped, which keeps depth from going
            // below 0.
            if (depth > 0 && --depth == 0) out += c;
        } else if (depth == 0) {
            out += c;
        }
    }
    return out;
}

// Frames that only say how the memory was asked for, not who asked: the allocator, the
// standard library and the JSON library, by function name and, for their inlined parts (whose
// names lose their namespace), by the header they come from.
bool IsPlumbing(const Symbol& sym) {
    // Prefixes of the shortened name, hence "decltype ()" with empty brackets and "make_unique<"
    // with an open one.
    static const char* const kNames[] = {"bench::", "operator new", "std::", "__gnu_cxx::", "void std::", "nlohmann::",
                                         "boost::", "decltype ()", "make_unique<", "construct_at<", "backtrace",
                                         "malloc", "Record", "Allocate", "_M_"};
    static const char* const kFiles[] = {"AllocationSites.cpp", "HeapCounter.cpp", "std_", "stl_", "new_allocator",
                                         "alloc_traits", "allocator.h", "basic_string", "unique_ptr", "shared_ptr",
                                         "vector.tcc", "hashtable", "char_traits", "json", "ordered_map",
                                         "to_json", "from_json", "invoke.h", "refwrap.h", "move.h"};
    const std::string name = Shorten(sym.function);
    for (const char* p : kNames)
        if (name.rfind(p, 0) == 0) return true;
    for (const char* p : kFiles)
        if (sym.where.rfind(p, 0) == 0) return true;
    return name == "??";
}

// Each site's named callers, innermost first, without the allocation plumbing; every address of
// the sites is looked up once.
class NamedChains {
public:
    // Stacks share many of their outer frames, so the addresses are merged before the costly
    // lookup.
    explicit NamedChains(const std::vector<const Site*>& sites) {
        std::vector<void*> addresses;
        for (const Site* s : sites) addresses.insert(addresses.end(), s->frames, s->frames + s->depth);
        std::sort(addresses.begin(), addresses.end());
        addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
        names_ = Symbolize(addresses);
    }
    // The pointers lead into names_, so a chain must not outlive this object. Frames and the
    // functions inlined in them both run innermost first, so the joined chain does too.
    std::vector<const Symbol*> operator()(const Site& site) const {
        std::vector<const Symbol*> chain;
        for (int i = 0; i < site.depth; ++i)
            if (const auto it = names_.find(site.frames[i]); it != names_.end())
                for (const Symbol& sym : it->second)
                    if (!IsPlumbing(sym)) chain.push_back(&sym);
        return chain;
    }

private:
    std::map<void*, std::vector<Symbol>> names_;
};

}  // namespace

bool AllocationSites::Enabled() { return std::getenv("SLOPESIDE_ALLOC_SITES") != nullptr; }

void AllocationSites::Start() {
    if (!Enabled()) return;
    static const bool primed = [] {
        void* prime[4];
        return backtrace(prime, 4) > 0;  // the first call loads the unwinder, which allocates
    }();
    (void)primed;
    // Installed after the priming, so that the unwinder's own allocations are not recorded.
    SetAllocationHook(&Record);
}

// Leaves the table alone: Start and Stop can alternate around each measured frame, and the counts
// add up until Report.
void AllocationSites::Stop() { SetAllocationHook(nullptr); }

void AllocationSites::Report(std::FILE* out, double frames) {
    if (!Enabled()) return;
    // The report allocates a lot itself, and those allocations must not change g_sites while it is
    // being read.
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
    const NamedChains named(sites);

    // With no frames given, the plain counts are printed. 600 allocations in 300 frames show as
    // 2.000.
    const double perFrame = frames > 0 ? 1.0 / frames : 1.0;
    // First by the function that asked (the first frame that is not allocation plumbing),
    // then the stacks themselves.
    std::map<std::string, uint64_t> byCaller;
    for (const Site* site : sites) {
        const std::vector<const Symbol*> chain = named(*site);
        // Different stacks that lead to the same asking function and line add up here.
        byCaller[chain.empty() ? "??" : Shorten(chain.front()->function) + "  " + chain.front()->where] += site->count;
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
    for (const Site* site : sites) {
        std::fprintf(out, "  %8.3f a frame, %6.0f B each\n", static_cast<double>(site->count) * perFrame,
                     static_cast<double>(site->bytes) / static_cast<double>(site->count));
        const std::vector<const Symbol*> chain = named(*site);
        for (size_t i = 0; i < chain.size() && i < 10; ++i)
            std::fprintf(out, "      %s  %s\n", Shorten(chain[i]->function).c_str(), chain[i]->where.c_str());
    }
    if (g_other) std::fprintf(out, "  (%llu allocations from stacks past the table)\n", static_cast<unsigned long long>(g_other));
    // Comes last, because `sites` points into this table.
    for (Site& s : g_sites) s = Site{};
    g_other = 0;
}

void AllocationSites::StartLive() {
    if (!std::getenv("SLOPESIDE_HEAP_SITES")) return;
    void* prime[4];
    (void)backtrace(prime, 4);
    // 8388608 entries, allocated once and kept for later starts. calloc does not pass through
    // operator new, so the table is not in the heap figures.
    if (!g_blocks) g_blocks = static_cast<LiveBlock*>(std::calloc(kLiveBlocks, sizeof(LiveBlock)));
    SetLiveHook(&RecordLive);
}
void AllocationSites::StopLive() { SetLiveHook(nullptr); }
// Groups by up to three callers instead of one, and keeps the tables, so a later StartLive goes on
// from the present sums.
void AllocationSites::ReportLive(std::FILE* out, double divisor) {
    if (!std::getenv("SLOPESIDE_HEAP_SITES")) return;
    StopLive();
    int top = std::atoi(std::getenv("SLOPESIDE_HEAP_SITES"));
    if (top <= 0) top = 30;
    std::vector<const Site*> sites;
    int64_t total = 0;
    for (const Site& s : g_liveSites)
        if (s.hash) { sites.push_back(&s); total += static_cast<int64_t>(s.bytes); }
    std::sort(sites.begin(), sites.end(), [](const Site* a, const Site* b) { return static_cast<int64_t>(a->bytes) > static_cast<int64_t>(b->bytes); });
    const NamedChains named(sites);
    std::map<std::string, int64_t> byCaller;
    for (const Site* site : sites) {
        const std::vector<const Symbol*> chain = named(*site);
        std::string key;
        // Innermost first, as in "Load < Open < Run < ".
        for (size_t i = 0; i < chain.size() && i < 3; ++i) key += Shorten(chain[i]->function) + " < ";
        byCaller[key] += static_cast<int64_t>(site->bytes);
    }
    std::vector<std::pair<std::string, int64_t>> callers(byCaller.begin(), byCaller.end());
    std::sort(callers.begin(), callers.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::fprintf(out, "live heap by site: %.1f B a client in all\n", static_cast<double>(total) / divisor);
    for (size_t i = 0; i < callers.size() && i < static_cast<size_t>(top); ++i)
        std::fprintf(out, "  %9.1f B  %s\n", static_cast<double>(callers[i].second) / divisor, callers[i].first.c_str());
}

}  // namespace bench
