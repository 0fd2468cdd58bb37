/*
 * Defines the one global list that CGrabber windows join when created.
 */
#include "CGrabberList.h"

CGrabberList gGrabbers;
