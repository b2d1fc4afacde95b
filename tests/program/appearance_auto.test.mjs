// The real program's "Automatic" theme: the page's prefers-color-scheme follows the GTK theme's dark
// variant, so the same stored appearance draws the dark palette under a dark GTK theme and the
// light one under a light theme.
import { check, finish, probe, runProgram } from "./harness.mjs";

// Stores "Automatic" once, reloads, and then reports what the page draws.
const probeScript = probe(`
  if (localStorage.getItem("tw-appearance") === null) {
    localStorage.setItem("tw-appearance", JSON.stringify({ theme: "auto" }));
    location.reload();
    return { stage: "stored" };
  }
  const root = document.documentElement;
  return {
    stage: "drawn",
    theme: root.getAttribute("data-theme"),
    dark: matchMedia("(prefers-color-scheme: dark)").matches,
    background: getComputedStyle(root).getPropertyValue("--tw-bg").trim(),
  };
`);

const drawnUnder = async (theme) => {
    const { report } = await runProgram({ probeScript, env: { GTK_THEME: theme }, until: (r) => r.value?.stage === "drawn" || Boolean(r.error) });
    return report.value ?? report;
};

const dark = await drawnUnder("Adwaita:dark");
check(dark.theme === "auto" && dark.dark === true, "under a dark GTK theme the page prefers the dark scheme", dark);
check(dark.background === "#0e1114", "and draws the dark palette", dark);
const light = await drawnUnder("Adwaita");
check(light.theme === "auto" && light.dark === false, "under a light GTK theme the page prefers the light scheme", light);
check(light.background === "#eef1f4", "and draws the light palette", light);
finish();
