/*
 * Loads the pane's named picture file into a GtkImage whenever the value or frame changes. The
 * constructor chooses the widget by the pane's type: a picture's image sits in a layout container,
 * an icon's image is the peer's widget itself. UpdateSelf reads the name from the pane each time,
 * and a file that cannot be loaded leaves both the image and mShownPath empty.
 */
#include "CGtkImagePeer.h"

#include "Bundle.h"
#include "LIconPane.h"
#include "LPicture.h"
#include "PaneLayout.h"

#include <string>

namespace
{
std::string PicturePath(const std::string& inName)
{
    if (inName.empty() || inName.front() == '/')
        return inName;
    return FindBundleResource(inName);
}
} // namespace

CGtkImagePeer::CGtkImagePeer(LPane* inPane) : LPanePeer(inPane)
{
    mImage = gtk_image_new();
    if (dynamic_cast<LPicture*>(inPane))
    {
        mContainer = GTK_LAYOUT(PaneLayoutNew());
        gtk_layout_put(mContainer, mImage, 0, 0);
        gtk_widget_show(mImage);
        SetWidget(GTK_WIDGET(mContainer));
    }
    else
    {
        gtk_widget_set_halign(mImage, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(mImage, GTK_ALIGN_CENTER);
        SetWidget(mImage);
    }
    TagWidget(mImage);
}

void CGtkImagePeer::UpdateAccessibleSelf(AtkObject* inAccessible)
{
    // A picture is an image; an icon stays GTK's icon.
    if (dynamic_cast<LPicture*>(mPane))
        atk_object_set_role(inAccessible, ATK_ROLE_IMAGE);
}

void CGtkImagePeer::UpdateSelf(UInt32 inChanges)
{
    if (!(inChanges & (kPaneValueChanged | kPaneFrameChanged)))
        return;
    auto* icon = dynamic_cast<LIconPane*>(mPane);
    auto* picture = dynamic_cast<LPicture*>(mPane);
    mShownPath = PicturePath(icon      ? icon->GetIconName()
                             : picture ? picture->GetPictureName()
                                       : std::string());
    GdkPixbuf* pixbuf = nullptr;
    if (!mShownPath.empty())
    {
        SDimension16 size;
        mPane->GetFrameSize(size);
        // Scaling keeps the file's proportions: a 64 by 32 file in a 32 by 32 icon frame becomes
        // 32 by 16, which the widget's alignment centres. An icon without a frame area is loaded
        // at natural size.
        pixbuf = icon && size.width > 0 && size.height > 0
                     ? gdk_pixbuf_new_from_file_at_size(mShownPath.c_str(), size.width, size.height, nullptr)
                     : gdk_pixbuf_new_from_file(mShownPath.c_str(), nullptr);
    }
    if (!pixbuf)
        mShownPath.clear();
    gtk_image_set_from_pixbuf(GTK_IMAGE(mImage), pixbuf);
    // The image holds its own reference, so the loader's is given up here.
    if (pixbuf)
        g_object_unref(pixbuf);
    if (icon)
        gtk_widget_set_opacity(mImage, icon->GetTransform() == LIconPane::kTransformDisabled ? 0.5 : 1.0);
}
