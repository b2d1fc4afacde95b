// Image addresses on the service's web host, the one outside origin the page may load images from.
import { BUILD_WEB_HOST } from "../build-info";

const origin = `https://${BUILD_WEB_HOST}`;

export function animatedImageUrl(code: string, still: boolean): string {
  return `${origin}/status/${code}${still ? ".still" : ""}.webp`;
}

export function threeDImageUrl(hex: string): string {
  return `${origin}/emoji/3d/${hex}.webp`;
}
