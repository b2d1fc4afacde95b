// A user's hand on the X display: real pointer clicks through the XTEST extension (xdotool) and the
// clipboard read back as another program would paste it (xclip). Input made this way is trusted by
// the webview as a user gesture, which script-dispatched events are not.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

/** Clicks the primary button at (x, y) inside the top-level window titled `title`. */
export async function clickInWindow(title, x, y) {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]);
    const window = stdout.trim().split("\n")[0];
    if (!window) throw new Error(`no visible window titled ${title}`);
    await run("xdotool", ["mousemove", "--window", window, String(Math.round(x)), String(Math.round(y)), "click", "1"]);
}

/** The clipboard's text, or "" when nothing owns it. */
export async function clipboardText() {
    try {
        const { stdout } = await run("xclip", ["-o", "-selection", "clipboard"], { timeout: 5000 });
        return stdout;
    } catch {
        return "";
    }
}
