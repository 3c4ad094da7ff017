// Keeps a layer library buildable while its directory has no sources yet.
