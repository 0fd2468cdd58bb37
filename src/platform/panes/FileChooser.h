#pragma once
// Choosing a file or a folder (the platform's open and choose-folder dialogs):
// the toolkit's file chooser, or in tests the chooser script, answers with the
// chosen path or nothing (cancelled). Without either, every choice is cancelled.

#include "MacTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SFileChooserRequest
{
    enum EKind
    {
        kChooseFile,
        kChooseFolder,
        kSaveFile, // a new or existing file's path to write to (replacing is confirmed)
    };
    EKind kind = kChooseFile;
    std::string title;
    // File name extensions (".txt") a file may have; empty: any file.
    std::vector<std::string> extensions;
    // kSaveFile: the name offered.
    std::string defaultName = {};
};

using FileChooser = std::function<std::optional<std::string>(const SFileChooserRequest& inRequest)>;
// Installs the chooser (the toolkit's, or a test's script); returns the one it replaces.
FileChooser SetFileChooser(FileChooser inChooser);
// The chosen item's absolute path; nothing when cancelled or nobody can ask.
std::optional<std::string> RunFileChooser(const SFileChooserRequest& inRequest);
