#pragma once
// What a save chooser adds to GTK's file chooser: the request's starting folder,
// and its popups (a format, a quality) in a row below the files. Picking an item
// tells the request's onChoice, whose answer may rename the file being typed.
// Main thread.

#include "FileChooser.h"

#include <memory>
#include <vector>

#include <gtk/gtk.h>

// What the popups' signals need while the chooser runs.
class CGtkSaveChoices
{
public:
    struct Row
    {
        const SFileChooserRequest* mRequest;
        GtkFileChooser* mChooser;
        std::size_t mIndex;
    };
    std::vector<Row> mRows;
};

// Adds the folder and the popups of inRequest to the chooser; the result must
// live until the chooser is gone (null when the request has no popups).
std::unique_ptr<CGtkSaveChoices> AddSaveChoices(GtkFileChooser* inChooser,
                                                const SFileChooserRequest& inRequest);
