#!/usr/bin/env bash
# Every file under data/ (those at its top too) has its copy beside the program, byte for
# byte; data/desktop, which is for the desktop rather than the program, has none.
#   compare_data.sh DATA_FOLDER PROGRAM_FOLDER
set -u
data=$1 program=$2
cd "$data" || exit 1
bad=0 count=0
while IFS= read -r -d '' file; do
  count=$((count + 1))
  cmp -s "$file" "$program/$file" || { echo "not copied as it is: ${file#./}"; bad=1; }
done < <(find . -path ./desktop -prune -o -type f -print0)
[ ! -e "$program/desktop" ] || { echo "desktop/ was copied beside the program"; bad=1; }
[ "$count" -gt 0 ] || { echo "data/ holds no files"; exit 1; }
echo "$count files compared"
exit $bad
