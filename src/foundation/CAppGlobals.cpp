#include "CAppGlobals.h"

CAppGlobals* gAppGlobals = nullptr;

CAppGlobals::CAppGlobals() = default;

CAppGlobals::~CAppGlobals() = default;
