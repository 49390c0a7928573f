#!/usr/bin/env bash
# Fonts for screenshots of our windows in the test prefix (idempotent).
#
# Chinese texts: clicker_ensure_prefix (wine-env.sh) replaces the faces a
# Chinese Windows draws them with (SimSun, MS Shell Dlg, ...) by
# $CLICKER_UI_FONT, which fontconfig must find. What else is missing is
# Marlett, the symbol font that Wine draws the caption buttons with when it
# draws the caption itself: without it the close box shows a letter "r".
# Debian's fonts-wine ships it, but this Wine does not look in that folder,
# so it is copied into the prefix's Fonts folder.
set -eu
# shellcheck source=wine-env.sh
. "$(dirname "$0")/wine-env.sh"
clicker_ensure_prefix

fonts_dir="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts_dir"
for candidate in /usr/share/wine/fonts/marlett.ttf /usr/lib/wine/fonts/marlett.ttf; do
    if [ -f "$candidate" ]; then
        cmp -s "$candidate" "$fonts_dir/marlett.ttf" || cp "$candidate" "$fonts_dir/marlett.ttf"
        break
    fi
done
if [ ! -f "$fonts_dir/marlett.ttf" ]; then
    echo "setup-fonts: no marlett.ttf (package fonts-wine); caption buttons will show letters" >&2
fi
if ! fc-list ":family=$CLICKER_UI_FONT" family 2>/dev/null | grep -q .; then
    echo "setup-fonts: no \"$CLICKER_UI_FONT\" for fontconfig (package fonts-wqy-zenhei); Chinese texts fall back to a wider font" >&2
fi
