// Kept copies of damaged saves: unique time-stamped names and a cap on how many pile up.
#include "platform/io/KeptCopies.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/io/FileSystem.h"
#include "platform/io/KeyValueStore.h"

namespace platform::kept {
namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The stamp and the counter of a copy's name; nullopt for names that are not copies of `base` (a journal
// beside a kept database, say).
std::optional<std::pair<std::string, long long>> Parse(std::string_view base, std::string_view name) {
    if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base || name[base.size()] != '-')
        return std::nullopt;
    const std::string_view rest = name.substr(base.size() + 1);
    if (rest.size() < 15 || !AllDigits(rest.substr(0, 8)) || rest[8] != '-' || !AllDigits(rest.substr(9, 6)))
        return std::nullopt;
    const std::string stamp(rest.substr(0, 15));
    if (rest.size() == 15) return std::make_pair(stamp, 0LL);
    const std::string_view counter = rest.substr(15);
    if (counter.size() < 2 || counter.size() > 10 || counter[0] != '-' || !AllDigits(counter.substr(1)))
        return std::nullopt;
    return std::make_pair(stamp, std::stoll(std::string(counter.substr(1))));
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

}  // namespace

std::string Stamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::string NextName(std::string_view base, std::string_view stamp, const std::vector<std::string>& existing) {
    std::string name(base);
    name += '-';
    name += stamp;
    long long highest = -1;
    for (const std::string& other : existing) {
        const auto parsed = Parse(base, other);
        if (parsed && parsed->first == stamp) highest = std::max(highest, parsed->second);
    }
    if (highest >= 0) {
        name += '-';
        name += std::to_string(highest + 1);
    }
    return name;
}

std::vector<std::string> CopiesOldestFirst(std::string_view base, const std::vector<std::string>& existing) {
    std::vector<std::pair<std::pair<std::string, long long>, std::string>> copies;
    for (const std::string& name : existing)
        if (auto parsed = Parse(base, name)) copies.emplace_back(std::move(*parsed), name);
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> names;
    for (auto& copy : copies) names.push_back(std::move(copy.second));
    return names;
}

namespace {

struct Aside {
    std::filesystem::path folder;
    std::string base;
    std::string path;
};

Aside NewAside(const std::string& path, std::string_view suffix) {
    const std::filesystem::path target(path);
    Aside aside;
    aside.folder = target.parent_path();
    if (aside.folder.empty()) aside.folder = ".";
    aside.base = target.filename().string();
    aside.base += suffix;
    aside.path = (aside.folder / NextName(aside.base, Stamp(), FolderEntries(aside.folder))).string();
    return aside;
}

// Deletes the oldest copies beyond kMaxCopies, by their age on disk: the stamps in the names come from a clock
// that may have been wrong. The copy just made is never one of them, whatever its name or time.
void PruneFiles(const Aside& aside) {
    namespace stdfs = std::filesystem;
    const std::string justMade = stdfs::path(aside.path).filename().string();
    std::vector<std::pair<stdfs::file_time_type, std::string>> others;
    for (std::string& name : CopiesOldestFirst(aside.base, FolderEntries(aside.folder))) {
        if (name == justMade) continue;
        std::error_code ec;
        const auto modified = stdfs::last_write_time(aside.folder / name, ec);
        others.emplace_back(ec ? stdfs::file_time_type::min() : modified, std::move(name));
    }
    // Stable: copies of the same age keep the order of their names.
    std::stable_sort(others.begin(), others.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t keep = kMaxCopies - 1;
    const std::size_t excess = others.size() > keep ? others.size() - keep : 0;
    for (std::size_t i = 0; i < excess; ++i) {
        const std::string old = (aside.folder / others[i].second).string();
        std::error_code ec;
        stdfs::remove_all(old, ec);
        // A database journal kept beside its copy goes with it.
        stdfs::remove(old + "-journal", ec);
    }
}

}  // namespace

std::optional<std::string> KeepFileAside(const std::string& path, std::string_view suffix, std::string* error) {
    const Aside aside = NewAside(path, suffix);
    if (!fs::Rename(path, aside.path, error)) return std::nullopt;
    PruneFiles(aside);
    return aside.path;
}

std::optional<std::string> KeepFileCopy(const std::string& path, std::string_view suffix, std::string_view bytes,
                                        std::string* error) {
    const Aside aside = NewAside(path, suffix);
    if (!fs::AtomicWrite(aside.path, bytes, error)) return std::nullopt;
    PruneFiles(aside);
    return aside.path;
}

std::optional<std::string> KeepEntryAside(KeyValueStore& store, std::string_view key, std::string_view suffix,
                                          std::string_view text) {
    std::string base(key);
    base += suffix;
    std::string prefix = base;
    prefix += '-';
    const std::string aside = NextName(base, Stamp(), store.KeysWithPrefix(prefix));
    if (!store.SetString(aside, text)) return std::nullopt;

    // Entries have no age but their names; the one just stored stays whatever its stamp says.
    std::vector<std::string> others = CopiesOldestFirst(base, store.KeysWithPrefix(prefix));
    std::erase(others, aside);
    const std::size_t keep = kMaxCopies - 1;
    const std::size_t excess = others.size() > keep ? others.size() - keep : 0;
    // A copy that would not go has been logged by the store and is pruned with the next one.
    for (std::size_t i = 0; i < excess; ++i) (void)store.DeleteKey(others[i]);
    return aside;
}

}  // namespace platform::kept
