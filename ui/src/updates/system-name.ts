/** The desktop system the page runs on, as the version texts name it: "Mac" in any case, "Win" as written. */
export function systemName(userAgent: string = navigator.userAgent): "Mac" | "Windows" | "Linux" {
  if (userAgent.toLowerCase().includes("mac")) return "Mac";
  if (userAgent.includes("Win")) return "Windows";
  return "Linux";
}
