// The five language packs the build makes, with what each must name.
#pragma once

struct PackRow {
  const char* language;  // display name, the row's tag
  const char* file;
  const char* helpFile;  // string 921
  const char* cancel;    // string 919, to see the texts are this language's own
};

inline constexpr PackRow kPacks[] = {
    {"English", "leng.dll", "mxl_e.hlp", "Cancel"},
    {"Deutsch", "lger.dll", "mxl_g.hlp", "Abbrechen"},
    {"Français", "lfra.dll", "mxl_f.hlp", "Annuler"},
    {"Italiano", "lita.dll", "mxl_i.hlp", "Annulla"},
    {"Español", "lesp.dll", "mxl_s.hlp", "Cancelar"},
};
