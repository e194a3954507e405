#pragma once
// Asset lookup and whole-file reading. Asset names are relative ("marble/levels/1.json") and are
// looked up in the search path in order; absolute paths are used as they are.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Value.h"

namespace engine {

class FileUtils {
public:
    /// The first search-path entry; where generated assets live.
    void setAssetRoot(const std::filesystem::path& root);
    /// Adds a folder searched after the asset root (and after earlier additions).
    void addSearchPath(const std::filesystem::path& dir);
    const std::vector<std::filesystem::path>& searchPaths() const { return searchPaths_; }

    /// The full path of an asset, or nullopt when no search-path entry holds it. Names that try to
    /// leave their folder ("..") are refused.
    std::optional<std::filesystem::path> fullPathFor(const std::string& name) const;
    bool isFileExist(const std::string& name) const { return fullPathFor(name).has_value(); }

    /// Whole file as text; empty and a log line when missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    /// Whole file as bytes; empty and a log line when missing or unreadable.
    ByteBuffer getDataFromFile(const std::string& name) const;
    /// A property-list file whose root is a dictionary; empty and a log line when missing,
    /// malformed or not a dictionary.
    ValueMap getValueMapFromFile(const std::string& name) const;
    /// The same, parsed once and shared: the file is parsed again only after it changed on disk
    /// (size, time or file replaced). Main thread only. Never null.
    std::shared_ptr<const ValueMap> getSharedValueMapFromFile(const std::string& name) const;
    /// Takes over the parsed files of another instance (the director keeps them across resets;
    /// they are keyed by full path, so a new search path cannot pick up a wrong one).
    void shareParsedFilesWith(const FileUtils& other) { parsed_ = other.parsed_; }

    /// Folder for the player's data (settings, screenshots, leaderboard). Created on demand.
    void setWritablePath(const std::filesystem::path& dir) { writablePath_ = dir; }
    const std::filesystem::path& writablePath() const { return writablePath_; }

    FileUtils();
    ~FileUtils();

private:
    struct ParsedFiles;
    std::shared_ptr<ParsedFiles> parsed_;
    std::vector<std::filesystem::path> searchPaths_;
    bool hasAssetRoot_ = false;
    std::filesystem::path writablePath_;
};

/// A stored file (settings, leaderboard) read whole. Anything but a regular file is refused
/// without being opened for long (a FIFO would block for ever), and so is a file above the limit.
struct StoredFile {
    enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable };
    Status status = Status::Missing;
    std::string text;
    std::string problem;  ///< what went wrong, for the log
};
StoredFile readStoredFile(const std::filesystem::path& path, size_t maxBytes);

/// Renames `file` to the first free "<file>.corrupt-N" so that it is kept, not overwritten.
/// Returns the new name, or an empty path (logged) when it could not be moved.
std::filesystem::path moveAside(const std::filesystem::path& file);

/// Writes `text` to the first free "<base>.corrupt-N". Returns its name, or an empty path
/// (logged) when it could not be written.
std::filesystem::path keepCopyAside(const std::filesystem::path& base, const std::string& text);

/// Writes a file so that a crash or kill at any instant leaves either the old or the new complete
/// file: temporary file in the same folder, fsync, rename, fsync of the folder. Missing folders
/// are created. Returns false (and logs) on failure, leaving any old file as it was.
bool writeFileAtomically(const std::filesystem::path& path, const std::string& contents);

/// Writes a file in place (for files outside the data folder, such as screenshots): the folder
/// must exist and is never created, and every step is checked. On failure the partial file is
/// removed and false is returned with the reason in `problem`.
bool writeFileInPlace(const std::filesystem::path& path, const std::string& contents,
                      std::string& problem);

/// Deletes the temporary files that writes of `path` interrupted by a crash or kill left in its
/// folder. Only call it while nothing else is writing that file (e.g. at start-up).
void removeAbandonedTemporaries(const std::filesystem::path& path);

/// The default data folder: $XDG_DATA_HOME/quorbly, else ~/.local/share/quorbly.
std::filesystem::path defaultDataFolder();

}  // namespace engine
