#!/usr/bin/env bash
# End-to-end tests of the real window under Xvfb, driven as a user would:
# cells put on the clipboard with xclip, the convert button clicked with
# xdotool, the clipboard read back, the window closed through the window
# manager. Each case runs the program from a directory of its own, since
# the settings file lies beside the program.
#
# Usage: window_e2e.sh BUILD_BIN_DIR CASE [PACKAGE]
set -uo pipefail

source "$(dirname "$0")/../lib.sh"

bin=$1
case_name=$2
test_name=$case_name
make_work e2e 755 # the unprivileged users' programs run from inside it
title=$(window_title "$bin") || fail "no version from $bin/quorvel-convert"
title_pattern=$(exact_name "$title")
fail_logs=("$work/log") # a failure shows what the program itself reported

# Starts a copy of the program from directory $1 (as user $2 if given, with
# the home $3, by default the directory), and waits for its window.
start_program() {
    launch_program "$@"
    find_window
}

launch_program() {
    local dir=$1 user=${2:-} home=${3:-$1}
    if [[ -n $user ]]; then
        runuser -u "$user" -- env DISPLAY="$DISPLAY" XDG_RUNTIME_DIR= XDG_CONFIG_HOME= HOME="$home" \
            "$dir/quorvel" >"$work/log" 2>&1 &
    else # a home of its own: the user's own settings stay out of it
        env XDG_CONFIG_HOME= HOME="$home" "$dir/quorvel" >"$work/log" 2>&1 &
    fi
    program=$!
    pids+=($program)
}

# Waits for the window and notes where its client area lies.
find_window() {
    wait_for 30 xdotool search --onlyvisible --name "$title_pattern" || fail "no window"
    window=$(xdotool search --onlyvisible --name "$title_pattern" | head -1)
    # WORKAROUND: xdotool adds the frame's offset twice to a reparented
    # window's position; xwininfo reports the client area's own corner.
    X=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print $4 }')
    Y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ { print $4 }')
}

# Clicks at client coordinates of the window.
click_at() {
    # WORKAROUND: "mousemove --sync" waits forever when the pointer is
    # already there, as for a second click on the same button.
    xdotool mousemove $((X + $1)) $((Y + $2)) sleep 0.05 click 1
}
click_convert() { click_at 400 364; }

# The border group's corner in the client area, and in it the left-rule and
# header-rule toggles (each 25 pixels square) and their preview lines.
border_x=296 border_y=152
click_left_rule() { click_at $((border_x + 12 + 12)) $((border_y + 136 + 12)); }
click_header_rule() { click_at $((border_x + 168 + 12)) $((border_y + 40 + 12)); }
left_line_is() { expect_pixel $((border_x + 24)) $((border_y + 60)) "$1"; }
header_line_is() { expect_pixel $((border_x + 60)) $((border_y + 56)) "$1"; }

read_clipboard() { xclip -selection clipboard -o 2>/dev/null; }
clipboard_holds() { cmp -s <(read_clipboard) "$1"; } # the contents of file $1

# xclip returns before its copy in the background serves the clipboard.
put_clipboard() {
    printf '%s' "$1" >"$work/put"
    printf '%s' "$1" | xclip -selection clipboard -i
    wait_for 10 clipboard_holds "$work/put" || fail "xclip did not take the clipboard"
}

# Converts and waits until the clipboard holds exactly the contents of file $1.
convert_and_expect() {
    local expected=$1 limit=${2:-20}
    click_convert
    wait_for "$limit" clipboard_holds "$expected" || {
        read_clipboard | head -c 2000 >"$work/got"
        diff <(head -c 2000 "$expected") "$work/got" | head -20
        fail "clipboard does not hold the expected output"
    }
}

close_window() {
    wmctrl -c "$title"
}

program_gone() { ! kill -0 "$1" 2>/dev/null; }
program_ended() { program_gone "$program"; }

# The error box of a refused save: wait_error_box waits for it, then
# answer_error_box presses OK and waits until it is gone.
wait_error_box() {
    wait_for 10 xdotool search --onlyvisible --name '^Quorvel$' || fail "no error box"
}
answer_error_box() {
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Quorvel$' | head -1)" \
        key Return
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Quorvel\$'" || fail "box stayed"
}

pixel() { # colour of a client pixel, as #RRGGBB
    import -window root -crop 1x1+$((X + $1))+$((Y + $2)) -depth 8 txt:- 2>/dev/null |
        sed -n 2p | grep -o '#[0-9A-F]\{6\}' | head -1
}

# The window still answers: a click on the left-rule toggle turns its line black.
expect_responsive() {
    click_left_rule
    left_line_is "#000000"
}

# Starts a clipboard owner for file $1 (of MIME type $2) that stays until
# another client takes the clipboard; its pid is left in $owner.
own_clipboard() {
    xclip -selection clipboard -quiet -t "${2:-UTF8_STRING}" -i <"$1" >/dev/null 2>&1 &
    owner=$!
    pids+=($owner)
    wait_for 10 bash -c "xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q ." ||
        fail "clipboard owner did not start"
}

pixel_is() { [[ $(pixel "$1" "$2") == "$3" ]]; }

# Waits until the client pixel $1,$2 has colour $3: a repaint may lag a
# click on a loaded machine.
expect_pixel() {
    wait_for 10 pixel_is "$@" || fail "pixel $1,$2 is $(pixel "$1" "$2"), not $3"
}

new_program_dir() {
    local dir=$work/$1
    mkdir -p "$dir"
    cp "$bin/quorvel" "$dir/"
    echo "$dir"
}

start_xvfb 1024x768x24 -ac || fail "Xvfb did not start"
start_openbox || fail "openbox did not start"

cells=$'Name\tWert\tEinheit\r\nA\t5%\tm\r\n'
case $case_name in
package)
    # Installed from the package into a folder only root may write: each
    # user's settings go to a per-user file, and the window closes at once.
    deb=${3:-}
    [[ -s $deb ]] || fail "no package $deb"
    root=$work/root
    mkdir "$root" && dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
    chown -R root:root "$root"
    dir=$root/usr/bin
    for user in nobody daemon; do
        mkdir "$work/home-$user" && chown "$user" "$work/home-$user"
    done
    settings=.config/quorvel/Quorvel.ini
    start_program "$dir" nobody "$work/home-nobody"
    click_left_rule # left rule on
    left_line_is "#000000"
    close_window
    wait_for 10 program_ended || fail "window did not close at once"
    grep -qx 'button2=1' "$work/home-nobody/$settings" || fail "no per-user settings"
    [[ ! -e $dir/Quorvel.ini ]] || fail "settings written beside the program"
    start_program "$dir" nobody "$work/home-nobody"
    left_line_is "#000000" # as it was left
    close_window
    wait_for 10 program_ended || fail "window did not close"
    start_program "$dir" daemon "$work/home-daemon" # another user: the defaults
    left_line_is "#808080"
    close_window
    wait_for 10 program_ended || fail "window of the second user did not close"
    grep -qx 'button2=0' "$work/home-daemon/$settings" || fail "second user's settings missing"
    grep -qx 'button2=1' "$work/home-nobody/$settings" || fail "first user's settings changed"
    ;;
system-package)
    # Installed for real, run as root and as a user: every save lands in
    # the user's home, none in /usr/bin, and removing the package leaves
    # nothing behind. It changes the system, so it runs only where the
    # package is not installed already and leaves it so.
    deb=${3:-}
    [[ -s $deb ]] || fail "no package $deb"
    ((EUID == 0)) || skip "needs root to install the package"
    [[ $(dpkg-query -W -f='${Status}' quorvel 2>/dev/null) != *" installed" ]] ||
        skip "quorvel is installed already"
    remove_package() {
        apt-get remove -y -qq -o DPkg::Lock::Timeout=120 quorvel >/dev/null 2>&1
    }
    trap 'remove_package; cleanup' EXIT
    apt-get install -y -qq -o DPkg::Lock::Timeout=120 --no-install-recommends "$deb" \
        >"$work/log" 2>&1 || fail "apt-get install"
    dpkg-query -L quorvel >"$work/files"
    # The administrator's defaults: the left rule on.
    mkdir -p "$work/xdg/quorvel" && printf '; vom Verwalter\n[rahmen]\nbutton2=1\n' \
        >"$work/xdg/quorvel/Quorvel.ini"
    settings=.config/quorvel/Quorvel.ini
    for user in root nobody; do
        home=$work/home-$user
        mkdir "$home" && chown "$user" "$home"
        runuser -u "$user" -- env DISPLAY="$DISPLAY" XDG_RUNTIME_DIR= XDG_CONFIG_HOME= \
            XDG_CONFIG_DIRS="$work/xdg" HOME="$home" /usr/bin/quorvel >"$work/log" 2>&1 &
        program=$!
        pids+=($program)
        find_window
        left_line_is "#000000" # from the administrator's defaults
        click_header_rule      # header rule off
        close_window
        wait_for 10 program_ended || fail "window of $user did not close"
        grep -qx 'button6=0' "$home/$settings" || fail "no settings in the home of $user"
        grep -qx '; vom Verwalter' "$home/$settings" || fail "$user's file lacks the defaults' lines"
    done
    [[ -z $(ls -A /usr/bin | grep -i '^quorvel\.ini') ]] || fail "settings written in /usr/bin"
    remove_package || fail "apt-get remove"
    while read -r f; do
        [[ -d $f && $f != */quorvel ]] && continue # shared folders such as /usr/share stay
        [[ ! -e $f ]] || fail "$f left behind by apt-get remove"
    done <"$work/files"
    [[ -z $(ls -A /usr/bin | grep -i '^quorvel') ]] || fail "left in /usr/bin: $(ls /usr/bin | grep -i quorvel)"
    [[ ! -e /etc/xdg/quorvel ]] || fail "/etc/xdg/quorvel written"
    ;;
wm-class)
    # Docks tie the window to its launcher by the class in WM_CLASS.
    desktop=$(dirname "$0")/../../packaging/org.quorvel.Quorvel.desktop
    wanted=$(sed -n 's/^StartupWMClass=//p' "$desktop")
    [[ -n $wanted ]] || fail "no StartupWMClass in $desktop"
    dir=$(new_program_dir run)
    start_program "$dir"
    got=$(xprop -id "$window" WM_CLASS)
    # WM_CLASS(STRING) = "instance", "class"
    [[ $got =~ \"([^\"]*)\",\ \"([^\"]*)\"$ ]] || fail "no WM_CLASS: $got"
    [[ ${BASH_REMATCH[2]} == "$wanted" ]] || fail "class ${BASH_REMATCH[2]}, StartupWMClass $wanted"
    close_window
    wait_for 10 program_ended || fail "window did not close"
    ;;
clip-html)
    # A spreadsheet's two flavours: the HTML table wins, merges and all.
    fixtures=$(cd "$(dirname "$0")/../fixtures" && pwd)
    dir=$(new_program_dir run)
    start_program "$dir"
    "$bin/quorvel_clipowner" "$fixtures/libreoffice-calc.txt" "$fixtures/libreoffice-calc.html" \
        >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 bash -c "xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -qx text/html" ||
        fail "clipboard owner did not start"
    "$bin/quorvel-convert" --from=html "$fixtures/libreoffice-calc.html" >"$work/expected"
    grep -q multicolumn "$work/expected" || fail "expected output lacks the merge"
    convert_and_expect "$work/expected"
    # Text alone, as from a terminal: today's output.
    put_clipboard "$cells"
    printf '%s' "$cells" | "$bin/quorvel-convert" >"$work/expected2"
    convert_and_expect "$work/expected2"
    close_window
    wait_for 10 program_ended || fail "window did not close"
    ;;
convert)
    # Cells from a terminal, converted, pasted back: exactly the filter's output.
    dir=$(new_program_dir run)
    start_program "$dir"
    put_clipboard "$cells"
    printf '%s' "$cells" | "$bin/quorvel-convert" >"$work/expected"
    convert_and_expect "$work/expected"
    # A double click: its second click finds the code and leaves it.
    put_clipboard "$cells"
    xdotool mousemove $((X + 400)) $((Y + 364)) sleep 0.05 click --repeat 2 --delay 80 1
    expect_responsive # after both clicks
    click_left_rule   # back as it was, for the conversion below
    left_line_is "#808080"
    clipboard_holds "$work/expected" || fail "the double click did not leave the code"
    # Text outside ASCII passes through; lone LF rows split too.
    put_clipboard $'Gr\xc3\xb6\xc3\x9fe\t\xe2\x82\xac\n1\t2\n'
    printf $'Gr\xc3\xb6\xc3\x9fe\t\xe2\x82\xac\n1\t2\n' | "$bin/quorvel-convert" >"$work/expected3"
    convert_and_expect "$work/expected3"
    close_window
    wait_for 10 program_ended || fail "window did not close"
    ;;
settings)
    # Defaults on a first start, changes saved at close, applied at the next start.
    dir=$(new_program_dir run)
    start_program "$dir"
    [[ ! -e $dir/Quorvel.ini ]] || fail "the load created the file"
    click_left_rule # left rule on
    left_line_is "#000000"
    click_header_rule # header rule off
    header_line_is "#808080"
    click_at $((152 + 20)) $((152 + 20 + 26 * 2 + 4)) # table right
    close_window
    wait_for 10 program_ended || fail "window did not close"
    for key in inhalt=1 ausrichtung=2 button2=1 button3=1 button4=0 button5=0 button6=0 \
        button7=0 button8=0; do
        grep -qx "$key" "$dir/Quorvel.ini" || fail "Quorvel.ini lacks $key: $(cat "$dir/Quorvel.ini")"
    done
    start_program "$dir"
    put_clipboard "$cells"
    printf '%s' "$cells" | "$bin/quorvel-convert" --settings="$dir/Quorvel.ini" >"$work/expected"
    grep -q 'flushright' "$work/expected" || fail "expected output lacks flushright"
    convert_and_expect "$work/expected"
    close_window
    wait_for 10 program_ended || fail "window did not close"
    ;;
keyboard)
    # Without the mouse, once the focus is in the first group: Tab to the
    # left-rule toggle, Space, Ctrl+Enter converts, Escape closes and saves.
    dir=$(new_program_dir run)
    start_program "$dir"
    put_clipboard "$cells"
    printf '%s' "$cells" | "$bin/quorvel-convert" --rules=left,inner,header >"$work/expected"
    click_at $((16 + 20)) $((152 + 20 + 26 + 4)) # "Zentriert", already selected
    xdotool key --delay 50 Tab Tab Tab Tab Tab Tab space
    left_line_is "#000000"
    xdotool key ctrl+Return
    wait_for 20 clipboard_holds "$work/expected" || fail "Ctrl+Enter did not convert"
    xdotool key Escape
    wait_for 10 program_ended || fail "Escape did not close the window"
    grep -qx button2=1 "$dir/Quorvel.ini" || fail "Escape did not save: $(cat "$dir/Quorvel.ini")"
    ;;
accessibility)
    # What a screen reader sees, read from the running window's AT-SPI tree
    # on a session bus of the test's own.
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus-pid" ||
        fail "no session bus"
    pids+=($(cat "$work/bus-pid"))
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
    pids+=($!)
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    dir=$(new_program_dir run)
    start_program "$dir"
    put_clipboard "$cells"
    printf '%s' "$cells" | "$bin/quorvel-convert" --rules=left,inner,header >"$work/expected"
    # The system's own Python, which has the bindings.
    /usr/bin/python3 "$(dirname "$0")/accessibility.py" "$work/expected" >"$work/tree" 2>&1 ||
        fail "$(cat "$work/tree")"
    clipboard_holds "$work/expected" || fail "the press through AT-SPI did not convert"
    close_window
    wait_for 10 program_ended || fail "window did not close"
    ;;
preview)
    # The preview lines in their colours at their places on the screen.
    dir=$(new_program_dir run)
    start_program "$dir"
    expect_pixel $((border_x + 24)) $((border_y + 60)) "#808080" # left line
    expect_pixel $((border_x + 96)) $((border_y + 60)) "#000000" # inner line, on at a first start
    expect_pixel $((border_x + 60)) $((border_y + 56)) "#000000" # header line, on at a first start
    expect_pixel $((border_x + 60)) $((border_y + 128)) "#808080" # bottom line
    expect_pixel $((border_x + 24)) $((border_y + 32)) "#808080" # corner: the top line is painted last
    # Each toggle flips its line and a second click flips it back:
    # toggle's left, top, then a point on its line.
    for toggle in "12 136 24 60" "84 136 96 60" "139 136 152 60" "168 16 60 32" \
        "168 40 60 56" "168 78 60 80" "168 78 60 104" "168 112 60 128"; do
        read -r tx ty lx ly <<<"$toggle"
        before=$(pixel $((border_x + lx)) $((border_y + ly)))
        [[ $before == "#000000" ]] && after="#808080" || after="#000000"
        click_at $((border_x + tx + 12)) $((border_y + ty + 12))
        expect_pixel $((border_x + lx)) $((border_y + ly)) "$after"
        click_at $((border_x + tx + 12)) $((border_y + ty + 12))
        expect_pixel $((border_x + lx)) $((border_y + ly)) "$before"
    done
    import -window root "$work/window.png"
    [[ -n ${QUORVEL_SCREENSHOT:-} ]] && cp "$work/window.png" "$QUORVEL_SCREENSHOT"
    close_window
    ;;
readonly-dir)
    # A directory the user cannot write: the error box, the window stays
    # open; once the directory is writable a close saves. Root is not
    # stopped by permissions, so the program runs as an unprivileged user.
    dir=$(new_program_dir run)
    chown nobody "$dir"
    start_program "$dir" nobody
    chmod 555 "$dir"
    close_window
    wait_error_box
    program_ended && fail "program ended after a refused save"
    [[ ! -e $dir/Quorvel.ini ]] || fail "file written into a read-only directory"
    answer_error_box
    xdotool search --onlyvisible --name "$title_pattern" >/dev/null || fail "window gone"
    chmod 755 "$dir"
    close_window
    wait_for 10 program_ended || fail "window did not close after the fix"
    grep -qx 'inhalt=1' "$dir/Quorvel.ini" && grep -qx 'button8=0' "$dir/Quorvel.ini" ||
        fail "save after the fix incomplete"
    ;;
refused-settings)
    # A FIFO as the settings file: the window starts at once with the
    # defaults and a box that names it; the close cannot save into it, and
    # "Ohne Speichern schließen" ends the program all the same.
    dir=$(new_program_dir run)
    mkfifo "$dir/Quorvel.ini"
    launch_program "$dir"
    wait_error_box # before the window shows
    answer_error_box
    find_window
    header_line_is "#000000" # the defaults
    close_window
    wait_error_box
    program_ended && fail "program ended before the choice"
    # The second button, after the default "Erneut versuchen".
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name '^Quorvel$' | head -1)" \
        key Tab key space
    wait_for 10 program_ended || fail "program did not end without saving"
    [[ -p $dir/Quorvel.ini ]] || fail "the FIFO was replaced"
    ;;
full-disk)
    # A full disk: the error box, the old file kept whole; once there is
    # room again a close saves. Needs a small file system of its own.
    disk=$work/disk
    mkdir -p "$disk"
    room=$(($(stat -c %s "$bin/quorvel") / 1024 + 512))k # the program and a little more
    mount -t tmpfs -o size=$room tmpfs "$disk" 2>/dev/null || skip "cannot mount a small file system here"
    mounts+=("$disk")
    cp "$bin/quorvel" "$disk/"
    old=$'[tabelle]\ninhalt=0\nausrichtung=0\n[rahmen]\nbutton2=1\n'
    printf '%s' "$old" >"$disk/Quorvel.ini"
    start_program "$disk"
    dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null # fill the disk to the last block
    close_window
    wait_error_box
    [[ $(cat "$disk/Quorvel.ini") == "$(printf '%s' "$old")" ]] || fail "old file changed"
    answer_error_box
    program_ended && fail "program ended after a refused save"
    rm "$disk/filler"
    close_window
    wait_for 10 program_ended || fail "window did not close once there was room"
    grep -qx 'inhalt=0' "$disk/Quorvel.ini" && grep -qx 'button8=0' "$disk/Quorvel.ini" ||
        fail "save after freeing room incomplete: $(cat "$disk/Quorvel.ini")"
    ;;
clip-large)
    # About 50 MB, 1.2 million rows: converted whole, within a generous bound.
    dir=$(new_program_dir run)
    start_program "$dir"
    awk 'BEGIN { for (i = 0; i < 1200000; i++) printf "v%d\tw%d%%\tcell\tx\ty\tz\tmehr\t%d\r\n", i, i, i }' \
        >"$work/large.txt"
    "$bin/quorvel-convert" "$work/large.txt" >"$work/expected"
    own_clipboard "$work/large.txt"
    started=$(date +%s%N)
    click_convert
    # The click ends by taking the clipboard over, which ends the owner.
    wait_for 120 program_gone "$owner" || fail "click did not finish within 120 s"
    finished=$(date +%s%N)
    wait_for 60 clipboard_holds "$work/expected" || fail "clipboard does not hold the output"
    echo "clipboard of $(stat -c %s "$work/large.txt") bytes converted in" \
        "$(((finished - started) / 1000000)) ms, click to clipboard taken over"
    expect_responsive
    ;;
clip-nul)
    dir=$(new_program_dir run)
    start_program "$dir"
    printf 'a\0b\tc\r\n\0\r\n' >"$work/cells"
    own_clipboard "$work/cells"
    "$bin/quorvel-convert" "$work/cells" >"$work/expected"
    convert_and_expect "$work/expected"
    expect_responsive
    ;;
clip-invalid)
    # Qt reads the clipboard's text as UTF-8: an invalid byte arrives as
    # U+FFFD, and the output is that of the text as it arrived.
    dir=$(new_program_dir run)
    start_program "$dir"
    printf 'a\xff\tb\xc3(\r\n\xc0\xaf%%\r\n' >"$work/cells"
    own_clipboard "$work/cells"
    printf 'a\xef\xbf\xbd\tb\xef\xbf\xbd(\r\n\xef\xbf\xbd\xef\xbf\xbd%%\r\n' |
        "$bin/quorvel-convert" >"$work/expected"
    convert_and_expect "$work/expected"
    expect_responsive
    ;;
clip-image)
    # Only a picture: no text, so the picture stays.
    dir=$(new_program_dir run)
    start_program "$dir"
    convert -size 8x8 xc:red "png:$work/picture.png"
    own_clipboard "$work/picture.png" image/png
    click_convert
    expect_responsive
    cmp -s <(xclip -selection clipboard -o -t image/png) "$work/picture.png" ||
        fail "the picture is gone from the clipboard"
    ;;
clip-no-owner)
    # The owner went away: no text, so nothing is written.
    dir=$(new_program_dir run)
    start_program "$dir"
    printf 'a\tb\r\n' >"$work/cells"
    own_clipboard "$work/cells"
    kill "$owner"
    wait_for 10 program_gone "$owner" || fail "owner did not end"
    click_convert
    expect_responsive
    [[ -z $(read_clipboard) ]] || fail "the empty clipboard was written"
    ;;
*)
    fail "unknown case"
    ;;
esac
pass "$case_name"
