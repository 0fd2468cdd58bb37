/*
 * Creates the single list object that the header declares extern.
 */
#include "CQuickerGrabberList.h"

CQuickerGrabberList gQuickerGrabbers;
