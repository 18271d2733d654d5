#!/usr/bin/env bash
# Checks which folder includes which (the layout in docs/ARCHITECTURE.md):
#   - datamgr/core/ includes nothing of the data manager's folders above it
#     (datamgr/com, the dialog families), no component string (BStr, the
#     component object templates), and of platform/forms only the message
#     box, the mouse pointer, the string table and the runtime services;
#     core/global's progress form and progress bar may also use the form,
#     frame and progress-bar headers; no grid or chart control
#   - no file of the data manager outside datamgr/com sees BStr
#   - main/, agent/, value/ and plugin/ include nothing of datamgr/ (they
#     reach the data manager through shared/)
#   - a chart builder (MakeChart*) includes no form or control header
#     (message boxes are allowed)
#   - an analysis view (main/views) reaches the frame through ViewContext.h,
#     never through the frame's own header
# Usage: check-layers.sh [root]   (default: this checkout). Prints every
# wrong include as file:line: include -- rule, and exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

folders=()
for d in datamgr main agent value plugin; do
    [[ -d $d ]] && folders+=("$d")
done
[[ ${#folders[@]} -eq 0 ]] && exit 0

failed=0
refuse() {
    echo "$1:$2: $3 -- $4" >&2
    failed=1
}

# Every include of every source: file, line, included path.
while IFS=$'\t' read -r file line header; do
    base="${file##*/}"
    case "$file" in
        datamgr/core/*)
            case "$header" in
                datamgr/core/*) ;;
                datamgr/*) refuse "$file" "$line" "$header" "the core includes nothing of the folders above it" ;;
                platform/com/BStr.h | platform/com/ComObject.h)
                    refuse "$file" "$line" "$header" "only datamgr/com sees the component types" ;;
                platform/forms/MsgBox.h | platform/forms/Constants.h | platform/forms/Screen.h | \
                    platform/forms/StringTable.h | platform/forms/FormsRuntime.h) ;;
                platform/forms/Form.h | platform/forms/Frame.h | platform/forms/ProgressBar.h)
                    case "$file" in
                        datamgr/core/global/frmProgress.* | datamgr/core/global/ProgressBarControl.*) ;;
                        *) refuse "$file" "$line" "$header" "the core shows no form but the progress form" ;;
                    esac ;;
                platform/forms/* | platform/grid/* | platform/chart/*)
                    refuse "$file" "$line" "$header" "the core includes no form or control" ;;
            esac ;;
        datamgr/com/*) ;;
        datamgr/*)
            case "$header" in
                platform/com/BStr.h | platform/com/ComObject.h)
                    refuse "$file" "$line" "$header" "only datamgr/com sees the component types" ;;
            esac ;;
        main/* | agent/* | value/* | plugin/*)
            case "$header" in
                datamgr/*) refuse "$file" "$line" "$header" "programs reach the data manager through shared/" ;;
                main/shell/MainFrame.h)
                    case "$file" in
                        main/views/*) refuse "$file" "$line" "$header" "views reach the frame through ViewContext.h" ;;
                    esac ;;
            esac ;;
    esac
    case "$base" in
        MakeChart*)
            case "$header" in
                platform/forms/MsgBox.h | platform/forms/Constants.h) ;;
                platform/forms/* | platform/grid/* | platform/chart/* | */frm*.h | frm*.h | *ChartConditionForm.h | QtWidgets* | QWidget | QDialog)
                    refuse "$file" "$line" "$header" "a chart builder includes no form or control" ;;
            esac ;;
    esac
done < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
    xargs -0 awk '
        match($0, /^[ \t]*#[ \t]*include[ \t]*["<][^">]+[">]/) {
            s = substr($0, RSTART, RLENGTH)
            sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", s)
            sub(/[">]$/, "", s)
            print FILENAME "\t" FNR "\t" s
        }')

if [[ $failed -ne 0 ]]; then
    echo "check-layers: wrong includes (see docs/ARCHITECTURE.md, \"Where new code goes\")" >&2
    exit 1
fi
