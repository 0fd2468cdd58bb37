/*
 * Supplies the help texts and icons of menu items from two constant tables keyed by menu ID and
 * item number. Texts are looked up singly on request, while icons are set on a whole menu bar in
 * one pass, which needs the application's globals to exist because they hold the icons. The tables
 * know items by position, not by command, so inserting, removing or moving an item in a menu means
 * renumbering the rows of both tables for that menu.
 */
#include "MenuHelp.h"

#include "AppCommands.h"
#include "CAppGlobals.h"
#include "Icons.h"
#include "LMenuBar.h"

namespace
{
// One row of the text table. The text points to a string literal, so it lives as long as the
// program and whoever receives it must not free it.
struct SItemTag
{
    ResIDT menu;
    // The item's position in its menu, with 1 the lowest used. Numbers missing from the table,
    // such as 5 and 10 in menu 129, are positions without a help text.
    SInt16 item;
    const char* text;
};

// The texts are the program's own, word for word.
constexpr SItemTag kItemTags[] = {
    {129, 1, "Grab (download) a website using the standard grabber"},
    {129, 2, "Grab (download) a website using the quicker version of the grabber"},
    {129, 3, "Download just one page and all the content it references (images, etc.)"},
    {129, 4, "Download media (images, movies,...)"},
    {129, 6, "Crawl the URL of the current browser window using the standard grabber."},
    {129, 7, "Crawl the URL of the current browser window using the quick grabber."},
    {129, 8, "Download one page and it's referenced resources using the URL of the current browser window ."},
    {129, 9, "Download media (images, movies,...) from the current browser window."},
    {129, 11, "Open the Batch window to download a collection of URLs"},
    {129, 12, "Open the Batch window to download a collection of Google Image Search URLs"},
    {129, 13, "Open the Batch window to download URLs in Safari's History "},
    {130, 1, "Remove the selected bookmark or folder and put it on the Clipboard"},
    {130, 2, "Copy the selected bookmark to the Clipboard"},
    {130, 3, "Paste the contents of the clipboard into the selection"},
    {130, 4,
     "Remove the selected item without putting it on the Clipboard (use the delete key for the same "
     "purpose)"},
    {131, 1, "Create a new bookmark"},
    {131, 2, "Create a new folder"},
    {131, 4, "Grab (download) the selected bookmark using the standard grabber"},
    {131, 5, "Grab (download) the selected bookmark using the quicker version of the grabber"},
    {131, 6,
     "Download just the first page of the selected bookmark and all the content it contains (images, etc.)"},
    {131, 7, "Download media (images, movies,...) from the selected bookmark"},
    {131, 9, "Search the files downloaded for the selected bookmark"},
    {131, 10, "View the selected bookmark in your default web browser"},
    {131, 12, "Select a configuration for the selected bookmark"},
    {131, 14, "Show the bookmarks window"},
    {131, 15, "Export the bookmarks to a plain text file, with each URL on a separate line"},
    {132, 1, "Open the Configurations window to name, delete or edit a configuration"},
    {132, 3, "Open the Search window to search the contents of files in a directory"},
    {132, 4, "Aggregate a collection of files into sub-folders named by their extension"},
    {132, 5,
     "Aggregate a collection of files into sub-folders named by their modification date as year, month and "
     "day"},
    {132, 7, "Show the Bookmarks window"},
    {132, 9,
     "Specify scale and orientation of printing (you can print when you have a configuration window open) "},
    {132, 10, "Print the configuration currently displayed in the Configuration Editor"},
    {137, 1, "Prompt to open a URL in a Quillfin web window"},
    {137, 3, "Prompt to image a URL into a file."},
    {137, 4, "Image the current web window into a file."},
    {137, 5, "Image the current browser window into a file."},
    {137, 6, "Image the current browser window to clipboard."},
};

// Stands for an icon in the constant table below, since the icon references themselves are known
// only at run time, from the globals. A new icon needs a value here, a case in IconOf and a row in
// the table.
enum class EIcon
{
    kGrab,
    kGrabQuickly,
    kDownloadOne,
    kPictureFrame,
    kSearch,
    kInternetLocation,
    kFolder,
    kBrowser,
    kPreferences,
};

// One row of the icon table: which icon goes on which item, under the same numbering as the help
// texts.
struct SItemIcon
{
    ResIDT menu;
    SInt16 item;
    EIcon icon;
};

// Matching actions share their icons: items 1 to 4 of menu 129 have the same four, in the same
// order, as items 4 to 7 of menu 131. Items without a row are left untouched.
constexpr SItemIcon kItemIcons[] = {
    {129, 1, EIcon::kGrab},         {129, 2, EIcon::kGrabQuickly},      {129, 3, EIcon::kDownloadOne},
    {129, 4, EIcon::kPictureFrame}, {131, 1, EIcon::kInternetLocation}, {131, 2, EIcon::kFolder},
    {131, 4, EIcon::kGrab},         {131, 5, EIcon::kGrabQuickly},      {131, 6, EIcon::kDownloadOne},
    {131, 7, EIcon::kPictureFrame}, {131, 9, EIcon::kSearch},           {131, 10, EIcon::kBrowser},
    {131, 12, EIcon::kPreferences}, {132, 1, EIcon::kPreferences},      {132, 3, EIcon::kSearch},
};

// Reads the reference from the globals at each call, so it gives what they hold at that moment.
IconRef IconOf(const CAppGlobals& inGlobals, EIcon inIcon)
{
    // There is no default case, so compilers that check switches over enumerations can point out a
    // value that was added without its icon.
    switch (inIcon)
    {
    case EIcon::kGrab:
        return inGlobals.mGrabIcon;
    case EIcon::kGrabQuickly:
        return inGlobals.mGrabQuicklyIcon;
    case EIcon::kDownloadOne:
        return inGlobals.mDownloadOneIcon;
    case EIcon::kPictureFrame:
        return inGlobals.mPictureFrameIcon;
    case EIcon::kSearch:
        return inGlobals.mSearchIcon;
    case EIcon::kInternetLocation:
        return inGlobals.mInternetLocationIcon;
    case EIcon::kFolder:
        return inGlobals.mFolderIcon;
    case EIcon::kBrowser:
        return inGlobals.mBrowserIcon;
    case EIcon::kPreferences:
        return inGlobals.mPreferencesIcon;
    }
    // Reached only with a value outside the enumeration.
    return nullptr;
}
} // namespace

const char* MenuItemHelpText(ResIDT inMenuID, SInt16 inItem)
{
    // Both numbers must match, because item numbers repeat from menu to menu: all five menus in
    // the table have an item 1. The result is null for an item without a row, so callers must be
    // ready for that.
    for (const SItemTag& tag : kItemTags)
        if (tag.menu == inMenuID && tag.item == inItem)
            return tag.text;
    return nullptr;
}

void SetMenuItemIcons(LMenuBar& ioMenuBar)
{
    // Without the globals there are no icons to read, and the menus stay as they are.
    if (!gAppGlobals)
        return;
    for (const SItemIcon& entry : kItemIcons)
    {
        // For the row {131, 9, kSearch}, this fetches menu 131, takes the path of mSearchIcon and
        // sets it on item 9.
        LMenu* menu = ioMenuBar.FetchMenu(entry.menu);
        const std::string path = IconRefPath(IconOf(*gAppGlobals, entry.icon));
        // A menu that was not found or an icon without a path skips only its own row; the
        // remaining rows are still applied.
        if (menu && !path.empty())
            menu->SetItemIcon(entry.item, path);
    }
}
