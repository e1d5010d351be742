#pragma once

// Registers the built-in definition files under ":/data/" and the pictures under ":/graphics/"
// and ":/icons/". A static library's resources are only linked in when something refers to them;
// call this before the first read. Safe to call more than once.
void initDefinitionResources();
