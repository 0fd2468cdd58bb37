#include "GtkSaveChooser.h"

#include "TextEncoding.h"

#include <vector>

#include <gtk/gtk.h>

namespace
{
struct ChoiceRow
{
    const SFileChooserRequest* mRequest;
    GtkFileChooser* mChooser;
    std::size_t mIndex;
};

void ChoiceChanged(GtkComboBox* inCombo, gpointer inRow)
{
    const auto* row = static_cast<ChoiceRow*>(inRow);
    if (!row->mRequest->onChoice)
        return;
    gchar* name = gtk_file_chooser_get_current_name(row->mChooser);
    const std::optional<std::string> renamed =
        row->mRequest->onChoice(row->mIndex, gtk_combo_box_get_active(inCombo), name ? name : "");
    g_free(name);
    if (renamed)
        gtk_file_chooser_set_current_name(row->mChooser, renamed->c_str());
}

// The popups in one row: label, popup, label, popup, ...
GtkWidget* MakeChoices(const SFileChooserRequest& inRequest, GtkFileChooser* inChooser,
                       std::vector<ChoiceRow>& ioRows)
{
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    ioRows.reserve(inRequest.choices.size()); // the rows' addresses go to the signals
    for (std::size_t i = 0; i < inRequest.choices.size(); ++i)
    {
        const SFileChooserChoice& choice = inRequest.choices[i];
        const std::string labelText = ProgramTextToUTF8(choice.label);
        GtkWidget* label = gtk_label_new(labelText.c_str());
        GtkWidget* combo = gtk_combo_box_text_new();
        for (const std::string& item : choice.items)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), ProgramTextToUTF8(item).c_str());
        if (choice.selected >= 0 && std::size_t(choice.selected) < choice.items.size())
            gtk_combo_box_set_active(GTK_COMBO_BOX(combo), choice.selected);
        gtk_label_set_mnemonic_widget(GTK_LABEL(label), combo);
        std::string name = labelText;
        while (!name.empty() && (name.back() == ':' || name.back() == ' '))
            name.pop_back();
        atk_object_set_name(gtk_widget_get_accessible(combo), name.c_str());
        if (i > 0)
            gtk_widget_set_margin_start(label, 12);
        gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), combo, FALSE, FALSE, 0);
        ioRows.push_back({&inRequest, inChooser, i});
        g_signal_connect(combo, "changed", G_CALLBACK(&ChoiceChanged), &ioRows.back());
    }
    gtk_widget_show_all(box);
    return box;
}
} // namespace

std::optional<std::string> RunGtkSaveChooser(const SFileChooserRequest& inRequest)
{
    const std::string title = inRequest.title.empty() ? "Save" : ProgramTextToUTF8(inRequest.title);
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    if (!inRequest.folder.empty())
        gtk_file_chooser_set_current_folder(chooser, inRequest.folder.c_str());
    if (!inRequest.defaultName.empty())
        gtk_file_chooser_set_current_name(chooser, inRequest.defaultName.c_str());
    std::vector<ChoiceRow> rows;
    if (!inRequest.choices.empty())
        gtk_file_chooser_set_extra_widget(chooser, MakeChoices(inRequest, chooser, rows));

    std::optional<std::string> chosen;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT)
        if (gchar* path = gtk_file_chooser_get_filename(chooser))
        {
            chosen = path;
            g_free(path);
        }
    gtk_widget_destroy(dialog);
    return chosen;
}
