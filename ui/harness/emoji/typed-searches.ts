// What a user types in the emoji benchmark, one search per text; every prefix is one keystroke.
export const TYPED_SEARCHES = ["gold star", "heart", "velmor", "smiling face", "cat", "zzqx", "fire", "rocket launch", "red", "flag"];
