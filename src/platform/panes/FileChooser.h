#pragma once
// Choosing a file or a folder (the platform's open and choose-folder dialogs):
// the toolkit's file chooser, or in tests the chooser script, answers with the
// chosen path or nothing (cancelled). Without either, every choice is cancelled.

#include "MacTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A popup of the chooser's own (a save chooser's format, say): its label and
// items are program text; selected is an item's index, or -1 for none.
struct SFileChooserChoice
{
    std::string label;
    std::vector<std::string> items;
    int selected = -1;
};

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
    // kSaveFile: the name offered (program text). Every kind: the folder the
    // chooser starts in (an absolute path; empty: the chooser's own choice).
    std::string defaultName = {};
    std::string folder = {};
    // Popups shown below the files, and what happens when the user picks an item:
    // onChoice gets the popup's index, the item's and the name being typed
    // (program text), and may return a new name for the field.
    std::vector<SFileChooserChoice> choices = {};
    std::function<std::optional<std::string>(std::size_t inChoice, int inItem, const std::string& inName)>
        onChoice = {};
};

using FileChooser = std::function<std::optional<std::string>(const SFileChooserRequest& inRequest)>;
// Installs the chooser (the toolkit's, or a test's script); returns the one it replaces.
FileChooser SetFileChooser(FileChooser inChooser);
// The chosen item's absolute path; nothing when cancelled or nobody can ask.
std::optional<std::string> RunFileChooser(const SFileChooserRequest& inRequest);
