package com.quorbly.test;

/**
 * A host helper class that gets the library's methods wrong: a lookup by exact name and
 * descriptor must miss each of them, except openUrl, which is there but throws.
 */
public final class PartialHost {
    public static int calls = 0;

    public static void openUrl(String url) {
        ++calls;
        throw new IllegalStateException("the host failed");
    }

    // No shareToFacebook at all.

    public static String shareToTwitter(String text) {
        ++calls;
        return "";
    }

    public static void vibrate(double seconds) {
        ++calls;
    }

    public void vibrate(float seconds) {
        ++calls;
    }

    public static void callNativeFunction(String command) {
        ++calls;
    }
}
