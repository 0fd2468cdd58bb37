#pragma once
// Icon references: an icon found in the shipped icons or a file's thumbnail.

struct OpaqueIconRef;
using IconRef = OpaqueIconRef*;
