/*
 * Builds a row of labelled popups under a GTK save dialog and passes each pick to the request's
 * onChoice. Every popup's signal carries the address of its Row, which leads back to the request,
 * the chooser and the popup's index. The request itself is not copied, so it must stay alive while
 * the chooser runs.
 */
#include "GtkSaveChooser.h"

#include "TextEncoding.h"

namespace
{
void ChoiceChanged(GtkComboBox* inCombo, gpointer inRow)
{
    const auto* row = static_cast<CGtkSaveChoices::Row*>(inRow);
    if (!row->mRequest->onChoice)
        return;
    gchar* name = gtk_file_chooser_get_current_name(row->mChooser);
    // The active index is -1 when nothing is picked. No answer leaves the typed name alone.
    const std::optional<std::string> renamed = row->mRequest->onChoice(
        row->mIndex, gtk_combo_box_get_active(inCombo), UTF8ToProgramText(name ? name : ""));
    g_free(name);
    if (renamed)
        gtk_file_chooser_set_current_name(row->mChooser, ProgramTextToUTF8(*renamed).c_str());
}
} // namespace

std::unique_ptr<CGtkSaveChoices> AddSaveChoices(GtkFileChooser* inChooser,
                                                const SFileChooserRequest& inRequest)
{
    if (!inRequest.folder.empty())
        gtk_file_chooser_set_current_folder(inChooser, inRequest.folder.c_str());
    if (inRequest.choices.empty())
        return nullptr;
    auto choices = std::make_unique<CGtkSaveChoices>();
    // With three choices, room for three is made now; a push_back that had to grow the vector
    // would move the rows already connected.
    choices->mRows.reserve(inRequest.choices.size()); // the rows' addresses go to the signals
    // The popups in one row: label, popup, label, popup, ...
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    for (std::size_t i = 0; i < inRequest.choices.size(); ++i)
    {
        const SFileChooserChoice& choice = inRequest.choices[i];
        const std::string labelText = ProgramTextToUTF8(choice.label);
        GtkWidget* label = gtk_label_new(labelText.c_str());
        GtkWidget* combo = gtk_combo_box_text_new();
        for (const std::string& item : choice.items)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), ProgramTextToUTF8(item).c_str());
        // An index out of range, such as -1, leaves the popup empty. Set before the signal is
        // connected, so the preset does not call onChoice.
        if (choice.selected >= 0 && std::size_t(choice.selected) < choice.items.size())
            gtk_combo_box_set_active(GTK_COMBO_BOX(combo), choice.selected);
        gtk_label_set_mnemonic_widget(GTK_LABEL(label), combo);
        // The accessible name goes without the label's closing punctuation: "Format: " becomes
        // "Format".
        std::string name = labelText;
        while (!name.empty() && (name.back() == ':' || name.back() == ' '))
            name.pop_back();
        atk_object_set_name(gtk_widget_get_accessible(combo), name.c_str());
        if (i > 0)
            gtk_widget_set_margin_start(label, 12);
        gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), combo, FALSE, FALSE, 0);
        choices->mRows.push_back({&inRequest, inChooser, i});
        g_signal_connect(combo, "changed", G_CALLBACK(&ChoiceChanged), &choices->mRows.back());
    }
    gtk_widget_show_all(box);
    gtk_file_chooser_set_extra_widget(inChooser, box);
    return choices;
}
